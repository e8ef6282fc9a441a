// The plugin kit's example: an echo through the bus, an attribute and an event.
'use strict';

definePanel({
  name: 'example',
  title: 'Example plugin',
  embeds: [{id: 'example', type: 'application/x-fennick-example', hidden: true}],
  run: async (panel) => {
    const example = document.getElementById('example');
    panel.check('version', example.version === '1.0', example.version);
    const answer = await new Promise((resolve) => example.echo('Hello from the page', resolve));
    panel.check('echo through the bus',
                answer.errorCode === 0 && answer.result === 'Hello from the page', answer.result);
    panel.check('mode attribute', await waitFor(() => example.mode === 1), example.mode);
    const ticks = [];
    example.addNotificationOnEvent('tick', (count) => ticks.push(count));
    example.reset(3);
    panel.check('tick event after reset', await waitFor(() => ticks.length > 0) && ticks[0] === 3,
                ticks[0]);
  },
});
