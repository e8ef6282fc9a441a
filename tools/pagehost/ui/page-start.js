// Runs in every document before its own scripts: console lines, uncaught errors and the
// page's verdict go to the page host.
(function () {
  'use strict';
  const handler = window.webkit.messageHandlers.pagehost;
  const post = (message) => handler.postMessage(JSON.stringify(message));
  const text = (value) => {
    try {
      return typeof value === 'string' ? value : String(value);
    } catch (e) {
      return '[value]';
    }
  };
  for (const level of ['log', 'info', 'warn', 'error', 'debug']) {
    const original = console[level];
    console[level] = function (...args) {
      post({kind: 'console', level, text: args.map(text).join(' ')});
      return original.apply(console, args);
    };
  }
  // An error the page's own handlers did not cancel is uncaught.
  window.addEventListener('error', (event) => {
    setTimeout(() => {
      if (!event.defaultPrevented) {
        post({kind: 'error', message: text(event.message), file: text(event.filename || ''),
              line: event.lineno || 0});
      }
    });
  });
  window.addEventListener('unhandledrejection', (event) => {
    setTimeout(() => {
      if (!event.defaultPrevented) {
        post({kind: 'error', message: 'unhandled rejection: ' + text(event.reason), file: '',
              line: 0});
      }
    });
  });
  let finished = false;
  Object.defineProperty(window, 'pagehost', {
    value: Object.freeze({
      // The page's verdict; the first one counts.
      finish(passed, summary) {
        if (finished) return;
        finished = true;
        post({kind: 'finish', passed: passed === true, summary: summary === undefined ? '' : text(summary)});
      },
    }),
  });
})();
