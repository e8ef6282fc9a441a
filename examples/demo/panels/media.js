// Internet radio, audio focus and routing, read-out and speech control: a station plays and
// reports its stream, the browser grants the audio, the page switches its audio and asks for a
// read-out.
'use strict';

definePanel({
  name: 'media',
  title: 'Radio, audio and speech',
  embeds: [
    {id: 'radio', type: 'application/x-trv-uloradioplugin', hidden: true},
    {id: 'audioFocus', type: 'application/x-trv-audioplugin', hidden: true},
    {id: 'audioRouting', type: 'application/x-trv-audioroutingplugin', hidden: true},
    {id: 'readOut', type: 'application/x-trv-ttsplugin', hidden: true},
    {id: 'speech', type: 'application/x-trv-speechcontrol', hidden: true},
  ],
  run: async (panel) => {
    const radio = document.getElementById('radio');
    const audioFocus = document.getElementById('audioFocus');
    const audioRouting = document.getElementById('audioRouting');
    const readOut = document.getElementById('readOut');
    const speech = document.getElementById('speech');
    panel.check('radio version', radio.version === '1.1', radio.version);

    const station = {
      radioStationID: 'demo-1', radioStationName: 'Demo FM', radioStationGenreid: 'jazz',
      radioStationGenreName: 'Jazz', radioStationSlogan: 'Smooth roads',
      sourceURL: 'http://radio.simulated/demo.mp3', estimatedBitrate: 128000, minBuffer: 5,
    };
    let streamStatus = null;
    let bufferStatus = null;
    const answer = await new Promise((resolve) => radio.playRadioStation(station, resolve,
        (status) => { streamStatus = status; }, (status) => { bufferStatus = status; }));
    panel.check('station plays', answer !== null && answer.success === true,
                `${station.radioStationName}, ${station.radioStationSlogan}`);
    panel.check('stream status', await waitFor(() => streamStatus !== null) &&
                streamStatus.playbackStatus === 1 && streamStatus.errorCode === 0 &&
                radio.AudioStreamStatus.playbackStatus === 1,
                `playback status ${radio.AudioStreamStatus.playbackStatus}, ` +
                `error ${radio.AudioStreamStatus.errorCode}`);
    panel.check('buffer status', await waitFor(() => bufferStatus !== null) &&
                bufferStatus.audioQueued > 0 && bufferStatus.audioBitrate === 128000 &&
                radio.BufferStatus.audioCodec === bufferStatus.audioCodec,
                `${radio.BufferStatus.audioQueued} bytes queued, ` +
                `${radio.BufferStatus.audioBitrate / 1000} kbit/s, ${radio.BufferStatus.audioCodec}`);
    const connection = await new Promise((resolve) => radio.buildHighSyncConnection(1, resolve));
    panel.check('high-sync connection built', connection !== null && connection.success === true,
                'connection 1');

    const actions = [];
    audioFocus.setPlaybackControlNotificationCallbacks(() => actions.push('play'),
        () => actions.push('stop'), () => actions.push('pause'));
    audioFocus.requestAudio(true);
    panel.check('audio focus granted', await waitFor(() => actions.length === 1) &&
                actions[0] === 'play', `browser says: ${actions.join(', ')}`);
    panel.check('browser audio switched on', audioRouting.setBrowserAudio(true) === undefined,
                'policy sent to the browser');

    readOut.setName('Demo page');
    readOut.readout();
    panel.check('read-out pressed', readOut.getName() === 'Demo page', readOut.getName());
    panel.check('speech control listening', speech.version === '1.1',
                'the default car issues no voice command');

    audioRouting.setBrowserAudio(false);
    audioFocus.requestAudio(false);
    panel.check('audio focus released', await waitFor(() => actions.length === 2) &&
                actions[1] === 'stop', `browser says: ${actions.join(', ')}`);
  },
});
