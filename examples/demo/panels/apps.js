// The app store's view of the head unit: readiness, the installed apps, installing and updating
// an app while its download runs, the page's own app list, a display surface and the storage.
'use strict';

definePanel({
  name: 'apps',
  title: 'Web apps',
  embeds: [{id: 'apps', type: 'application/x-trv-bamplugin', hidden: true}],
  run: async (panel) => {
    const apps = document.getElementById('apps');
    // ok(data) and err({code}) of one request as {ok} or {err}.
    const ask = (method, ...args) => new Promise((resolve) => {
      apps[method](...args, (data) => resolve({ok: data}), (error) => resolve({err: error}));
    });
    const listed = (answer) => answer.ok.apps.map((app) => `${app.id} ${app.version}`);
    const appId = 'de.demo.weather';

    panel.check('version', apps.version === '2.4', apps.version);
    panel.check('main apps can be started (Ready)', await waitFor(() => apps.Ready === true),
                apps.Ready);
    const before = await ask('getInstalledApps');
    panel.check('installed apps', before.ok !== undefined,
                before.ok ? listed(before).join(', ') || 'none yet' : before.err);

    const downloads = [];
    apps.addNotificationOnEvent('AppDownloadState', (state) => downloads.push(state));
    const stateNames = [' done', ' downloading', ' failed'];
    const shown = (states) =>
      states.map((s) => `${s.progress} %${stateNames[s.transferState] || ''}`).join(' → ');
    const ended = () => downloads.some((s) => s.transferState !== 1);
    const completed = () => downloads.length > 0 && downloads.at(-1).transferState === 0;
    const install = await ask('installApplication', 'https://apps.simulated/weather-1.0.zip',
                              appId, '1.0');
    await waitFor(ended);
    panel.check(`${appId} 1.0 installed`, install.ok !== undefined, install.err);
    panel.check('its download followed to the end', completed(), shown(downloads));
    downloads.length = 0;
    const update = await ask('installApplication', 'https://apps.simulated/weather-1.1.zip',
                             appId, '1.1');
    await waitFor(ended);
    panel.check('updated to 1.1', update.ok !== undefined && completed(), shown(downloads));
    const after = await ask('getInstalledApps');
    panel.check('installed apps now',
                after.ok !== undefined && listed(after).includes(`${appId} 1.1`),
                after.ok ? listed(after).join(', ') : after.err);

    const url = await ask('getLocalAppUrl', appId, '1.1');
    panel.check('local URL', url.ok !== undefined && url.ok.path !== '',
                url.ok ? url.ok.path : url.err);

    const ownList = JSON.stringify([{id: appId, title: 'Wetter', pinned: true}]);
    const stored = await ask('storeAppList', ownList);
    const read = await ask('readAppList');
    panel.check('own app list read back',
                stored.ok === null && read.ok !== undefined && read.ok.appList === ownList,
                read.ok ? `${read.ok.appList.length} characters` : read.err);

    const surface = await ask('getSurfaceID', appId);
    panel.check('display surface', surface.ok !== undefined && surface.ok.surfaceID > 0,
                surface.ok ? surface.ok.surfaceID : surface.err);

    const mainApp = apps.getMainAppUrl();
    panel.check('main app path', typeof mainApp === 'string', mainApp || 'none set');
    const space = apps.getAppDiskSpace();
    panel.check('app storage', Number.isInteger(space.available) && Number.isInteger(space.limit),
                space.limit === 0 ? 'no app storage on this unit' :
                                    `${space.limit - space.available} of ${space.limit} KiB used`);
  },
});
