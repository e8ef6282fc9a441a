// Checks for the page host's test pages: check() records, done() reports the verdict.
const failures = [];
let checks = 0;
function check(name, condition) {
  checks++;
  if (!condition) {
    failures.push(name);
    console.error('FAIL ' + name);
  }
}
function done() {
  pagehost.finish(failures.length === 0,
                  failures.length === 0 ? checks + ' checks' : 'failed: ' + failures.join(', '));
}
function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
async function waitFor(condition, ms = 3000) {
  const end = Date.now() + ms;
  while (!condition()) {
    if (Date.now() > end) return false;
    await sleep(5);
  }
  return true;
}
// Runs an async test body; an exception fails the page with its message.
function run(body) {
  body().then(done, (error) => {
    check('no exception: ' + error + ' (line ' + error.line + ')', false);
    done();
  });
}
// Whether the call throws (a plugin call the library refuses does).
function throws(call) {
  try {
    call();
  } catch (error) {
    return true;
  }
  return false;
}
// For a page that reloads itself: which visit of the page this is, 1 on the first load.
function countVisit() {
  const visit = Number(sessionStorage.getItem('visit') || '0') + 1;
  sessionStorage.setItem('visit', String(visit));
  return visit;
}
// Reloads the page unless a check failed; a test body returns what this gives, so that the
// verdict comes from a later visit (or from this one, on a failure).
function reloadForNextVisit() {
  if (failures.length !== 0) return undefined;
  location.reload();
  return new Promise(() => {});
}
