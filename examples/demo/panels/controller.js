// The browser that shows the page: platform, CPU and memory, focus, tabs, the page's settings
// passed to it, its options menu and its events.
'use strict';

definePanel({
  name: 'controller',
  title: 'Browser controller',
  embeds: [{id: 'controller', type: 'application/x-trv-bpcplugin', hidden: true}],
  run: async (panel) => {
    const browser = document.getElementById('controller');
    const events = {Online: 0, CriticalCPU: []};
    browser.addNotificationOnEvent('Online', () => events.Online++);
    browser.addNotificationOnEvent('CriticalCPU', (load) => events.CriticalCPU.push(load));
    const focusUpdates = [];
    browser.addNotificationOnPropertyUpdate('browserFocusStatus',
                                            (focused) => focusUpdates.push(focused));
    panel.check('version', browser.version === '1.5', browser.version);

    const platform = browser.getPlatformId();
    panel.check('platform', ['hu', 'rse_left', 'rse_right'].includes(platform), platform);
    const cpu = browser.getCpuConsumption();
    panel.check('CPU load', cpu.total >= 1 && cpu.used >= 0,
                `${cpu.used.toFixed(2)} of ${cpu.total} processors`);
    const focused = browser.getBrowserFocusStatus();
    panel.check('focus status', focused === true, focused ? 'foreground' : 'background');
    panel.check('focus property', await waitFor(() => focusUpdates.includes(true)),
                browser.browserFocusStatus);

    panel.check('app code', await waitFor(() => browser.browserAppCode === 1),
                browser.browserAppCode);
    const tabsShown = await waitFor(() => browser.browserCurrentlyDisplayed !== null);
    const tabs = browser.browserCurrentlyDisplayed || [];
    panel.check('tabs shown', tabsShown && tabs.length === 1 && tabs[0].currentlyDisplayed,
                tabs.map((tab) => `tab ${tab.tabID}${tab.focusOn ? ' (focus)' : ''}`).join(', '));
    panel.check('online event', await waitFor(() => events.Online === 1));

    panel.check('paging position passed', browser.setPagingPosition(1, 3) === true, 'page 1 of 3');
    panel.check('start page and activity passed',
                browser.setStartPageDisplayed(true) === true &&
                    browser.setBrowserActivity(true) === true);
    panel.check('Vardello ready and audio passed',
                browser.vardelloReady(true, 0) === true &&
                    browser.browserAudioRequired(true, 0) === true);
    panel.check('cache deletion and garbage collection asked',
                browser.deleteBrowserCache(1) === undefined &&
                    browser.startGarbageCollector() === undefined);

    const items = [{name: 'Reload', enabled: true}, {name: 'Close', enabled: true}];
    const picked = await new Promise(
        (resolve) => browser.setBrowserOptionsMenu('Demo', items, resolve));
    panel.check('options menu item picked', picked === 0, items[picked] && items[picked].name);
    const memory = await new Promise((resolve) => browser.getMemoryConsumption(resolve));
    const mib = (bytes) => `${Math.round(bytes / 1048576)} MiB`;
    panel.check('memory', memory.used > 0 && memory.used <= memory.total,
                `${mib(memory.used)} of ${mib(memory.total)}`);
    const services = await new Promise((resolve) => browser.getAvailableBrowserServices(resolve));
    const active = ['gav', 'fel', 'widget'].filter((name) => services[`${name}Active`]);
    panel.check('browser services', services.gavActive === true,
                active.map((name) => name.toUpperCase()).join(', '));

    // A burst of load on three workers raises the monitor's alarm.
    const body = 'const end = Date.now() + 5000; while (Date.now() < end) {}';
    const url = URL.createObjectURL(new Blob([body], {type: 'text/javascript'}));
    const workers = [0, 1, 2].map(() => new Worker(url));
    const alarm = await waitFor(() => events.CriticalCPU.length > 0);
    workers.forEach((worker) => worker.terminate());
    URL.revokeObjectURL(url);
    const load = events.CriticalCPU[0];
    panel.check('critical CPU event under load', alarm && load.used > 0.5,
                load && `${load.used.toFixed(2)} of ${load.total} processors`);
  },
});
