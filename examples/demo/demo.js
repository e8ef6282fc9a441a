// The demo web app: each panel uses one plugin the way a head-unit web app does and checks
// what it shows against the default car. A panel is a script of its own in panels/, listed in
// index.html, that calls definePanel(); the panels run one after another in that order. The
// page host receives the verdict through pagehost.finish(); in any other browser the page only
// shows its results.
'use strict';

const panels = [];

// name: the section's data-panel; title: its heading; embeds: [{id, type, hidden}] created
// in the section before run(panel) is called.
function definePanel({name, title, embeds = [], run}) {
  panels.push({name, title, embeds, run});
}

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

async function runDemo() {
  let failed = 0;
  let passed = 0;
  const main = document.getElementById('panels');
  const summary = document.getElementById('summary');
  for (const {name, title, embeds, run} of panels) {
    const line = document.createElement('li');
    line.className = 'pending';
    line.textContent = `${title}: running…`;
    summary.appendChild(line);
    const section = document.createElement('section');
    section.dataset.panel = name;
    const heading = document.createElement('h2');
    heading.textContent = title;
    section.appendChild(heading);
    for (const {id, type, hidden} of embeds) {
      const embed = document.createElement('embed');
      embed.id = id;
      embed.type = type;
      embed.hidden = Boolean(hidden);
      section.appendChild(embed);
    }
    const list = document.createElement('ul');
    list.className = 'checks';
    section.appendChild(list);
    main.appendChild(section);
    const panel = new Panel(name);
    try {
      await run(panel);
    } catch (error) {
      panel.check(`no exception: ${error}`, false);
    }
    console.log(`demo: ${name}: ${panel.passed} passed, ${panel.failed} failed`);
    line.className = panel.failed === 0 ? 'pass' : 'fail';
    line.textContent = panel.failed === 0 ? `${title}: ${panel.passed} passed`
                                          : `${title}: ${panel.failed} of ${panel.passed + panel.failed} failed`;
    failed += panel.failed;
    passed += panel.passed;
  }
  const verdict = document.getElementById('verdict');
  verdict.className = failed === 0 ? 'pass' : 'fail';
  verdict.textContent = `${passed} passed, ${failed} failed`;
  if (window.pagehost) pagehost.finish(failed === 0, `${passed} passed, ${failed} failed`);
}

window.addEventListener('DOMContentLoaded', runDemo);
