// The head unit's EFI functions: calls answered as {ACK, DETAIL, data}, vehicle values, the
// system information, a download and the KML overlays.
'use strict';

definePanel({
  name: 'efi',
  title: 'EFI functions',
  embeds: [{id: 'efi', type: 'application/quorin-efi-plugin', hidden: true}],
  run: async (panel) => {
    const efi = document.getElementById('efi');
    const call = (method, ...inputs) =>
      new Promise((resolve) => efi[method](resolve, ...inputs));
    panel.check('version', efi.version === '1.4', efi.version);

    const version = await call('getVersion');
    panel.check('browser version', version.ACK === true && version.data.version !== '',
                version.data.version);
    const odometer = await call('getKilometerStatus');
    panel.check('odometer', odometer.ACK === true && odometer.data.totalDistance > 0,
                `${odometer.data.totalDistance} km`);
    const range = await call('getCruisingRange');
    panel.check('cruising range: answered without values', range.ACK === true &&
                range.data.range === null, range);
    const auth = await call('doVehicleAuth', 1);
    panel.check('vehicle authentication refused by the car', auth.ACK === false, auth);
    // The description goes to the car as one value: "&OK=" and "#" change nothing.
    const description = 'Home &OK=about:elsewhere #top';
    const destination = await call('setDestWGS84', 11, 48, description);
    panel.check('destination set, its name holding "&OK=" and "#"', destination.ACK === true,
                description);

    const time = efi.getShowTimeDate();
    const pad = (n) => String(n).padStart(2, '0');
    panel.check('time and date', time !== null && time.showYear > 2000,
                `${pad(time.showHour)}:${pad(time.showMinute)}, ` +
                `${time.showDay}.${time.showMonth}.${time.showYear}`);
    const split = efi.getSplitScreenState();
    panel.check('split screen', split !== null && typeof split.SSEnabled === 'boolean',
                split.SSEnabled ? `on, mode ${split.SSMode}` : 'off');
    panel.check('RSE lock state', efi.getRSELockState() !== 255, efi.getRSELockState());
    panel.check('logged in', await waitFor(() => efi.LoggedAs !== null) && efi.LoggedAs.loggedIn,
                efi.LoggedAs.userName);
    panel.check('brakes', efi.HandBrake !== null && efi.ParkingBrake !== null,
                `hand brake ${efi.HandBrake}, parking brake ${efi.ParkingBrake}`);
    const system = efi.getSystemInformation();
    panel.check('system information', typeof system.swVersion === 'string',
                system.swVersion === '' ? 'no version file in this car' :
                    `${system.ecuType} ${system.swVersion} (${system.pu})`);

    const overlays = efi.kmlOverlaySummary;
    panel.check('KML overlays', Array.isArray(overlays) && overlays.length > 0,
                overlays.map((o) => `overlay ${o.overlayID}, layer ${o.displayLayer}, ` +
                                    (o.available ? 'available' : 'not available'))
                    .join('; '));

    const progress = [];
    const download = await new Promise((resolve) =>
      efi.startFileDownload(resolve, 'https://maps.simulated/trip.kml', '/downloads/trip.kml',
                            (id, percent) => progress.push(percent)));
    panel.check('download', download.ACK === true ?
                await waitFor(() => progress[progress.length - 1] === 100) :
                download.data.downloadID === -1,
                download.ACK === true ? `progress ${progress.join(' → ')} %` :
                    'this car offers no download');
    const local = await new Promise((resolve) =>
      efi.startFileDownload(resolve, 'file:///etc/passwd', '/downloads/passwd', null));
    panel.check('a local file is not downloaded', local.ACK === false &&
                local.data.downloadID === -1);
  },
});
