// The demo web app: each panel uses one plugin the way a head-unit web app does and checks
// what it shows against the default car. The page host receives the verdict through
// pagehost.finish(); in any other browser the page only shows its results.
'use strict';

const panels = {};

// A panel's checks: shown in its list and counted for the verdict.
class Panel {
  constructor(name) {
    this.list = document.querySelector(`section[data-panel="${name}"] ul.checks`);
    this.failed = 0;
    this.passed = 0;
  }
  check(label, condition, value) {
    const item = document.createElement('li');
    item.className = condition ? 'pass' : 'fail';
    item.textContent = label;
    if (value !== undefined) {
      const shown = document.createElement('span');
      shown.className = 'value';
      shown.textContent = typeof value === 'string' ? value : JSON.stringify(value);
      item.appendChild(shown);
    }
    this.list.appendChild(item);
    if (condition) {
      this.passed++;
    } else {
      this.failed++;
      console.error(`demo: ${label} failed (${JSON.stringify(value)})`);
    }
    return condition;
  }
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

async function waitFor(condition, ms = 5000) {
  const end = Date.now() + ms;
  while (!condition()) {
    if (Date.now() > end) return false;
    await sleep(20);
  }
  return true;
}

panels.library = async (panel) => {
  const types = Array.from({length: navigator.mimeTypes.length}, (_, i) => navigator.mimeTypes[i].type);
  panel.check('plugin libraries loaded', navigator.plugins.length >= 1,
              Array.from({length: navigator.plugins.length}, (_, i) => navigator.plugins[i].filename).join(', '));
  panel.check('MIME types listed', types.length >= 1, `${types.length} types`);
  // Every plugin the libraries list answers with its version.
  for (const type of types) {
    const embed = document.createElement('embed');
    embed.type = type;
    document.querySelector('section[data-panel="library"]').appendChild(embed);
    const version = embed.version;
    panel.check(type.replace(/^application\//, ''), typeof version === 'string' && version !== '',
                version);
  }
};

panels.files = async (panel) => {
  const files = document.getElementById('files');
  panel.check('version', typeof files.version === 'string' && files.version !== '', files.version);
  const text = `Notes from the demo, ${new Date().toISOString()}: Grüße`;
  files.createDir('/demo');
  files.createFile('/demo/notes.txt');
  panel.check('file written', files.writeFile('/demo/notes.txt', text).errorCode === 0);
  const read = files.readFile('/demo/notes.txt');
  panel.check('file read back', read.errorCode === 0 && read.data.fileContents === text,
              read.data.fileContents);
  const listing = files.getDirContent('/demo');
  panel.check('directory lists it', listing.errorCode === 0 &&
              listing.data.directoryInfo.some((entry) => entry.name === 'notes.txt'),
              listing.data.directoryInfo.map((entry) => `${entry.name} (${entry.size} bytes)`).join(', '));
  panel.check('removed again', files.deleteFile('/demo/notes.txt').errorCode === 0 &&
              files.removeDir('/demo').errorCode === 0);
};

panels.example = async (panel) => {
  const example = document.getElementById('example');
  panel.check('version', example.version === '1.0', example.version);
  const answer = await new Promise((resolve) => example.echo('Hello from the page', resolve));
  panel.check('echo through the bus', answer.errorCode === 0 && answer.result === 'Hello from the page',
              answer.result);
  panel.check('mode attribute', await waitFor(() => example.mode === 1), example.mode);
  const ticks = [];
  example.addNotificationOnEvent('tick', (count) => ticks.push(count));
  example.reset(3);
  panel.check('tick event after reset', await waitFor(() => ticks.length > 0) && ticks[0] === 3, ticks[0]);
};

async function runDemo() {
  let failed = 0;
  let passed = 0;
  for (const section of document.querySelectorAll('section[data-panel]')) {
    const name = section.dataset.panel;
    const panel = new Panel(name);
    try {
      await panels[name](panel);
    } catch (error) {
      panel.check(`no exception: ${error}`, false);
    }
    console.log(`demo: ${name}: ${panel.passed} passed, ${panel.failed} failed`);
    failed += panel.failed;
    passed += panel.passed;
  }
  const verdict = document.getElementById('verdict');
  verdict.className = failed === 0 ? 'pass' : 'fail';
  verdict.textContent = `${passed} passed, ${failed} failed`;
  if (window.pagehost) pagehost.finish(failed === 0, `${passed} passed, ${failed} failed`);
}

window.addEventListener('DOMContentLoaded', runDemo);
