// The online music service: its presence, the playlist, playing a track and the player's
// attributes, as a music app on the head unit shows them.
'use strict';

definePanel({
  name: 'music',
  title: 'Online music',
  embeds: [{id: 'music', type: 'application/x-trv-auxinplugin', hidden: true}],
  run: async (panel) => {
    const music = document.getElementById('music');
    let requestNumber = 0;
    // One request; resolves with its answer {result, errorCode} and how often it came.
    const request = (method, properties = {}) => new Promise((resolve) => {
      const sent = {requestID: `demo-${++requestNumber}`, ...properties};
      const record = {calls: 0};
      music[method]((echoed, answer) => {
        record.calls++;
        record.echoed = echoed === sent;
        record.answer = answer;
        resolve(record);
      }, sent);
    });
    const title = (item) => `${item.name1} (${item.name2})`;

    panel.check('version', music.version === '6.0', music.version);
    const presence = [];
    const presenceHandle = music.registerAppEnabledMode(
        (property) => presence.push(property.result && property.result.AppEnabledMode),
        {panel: 'music'});
    panel.check('service present', await waitFor(() => music.AppEnabledMode.result !== null &&
                                                      music.AppEnabledMode.result.AppEnabledMode),
                music.AppEnabledMode.result);
    panel.check('presence callback', presenceHandle > 0 && presence.includes(true),
                `handle ${presenceHandle}`);

    const version = await request('GetEntertainmentAPIVersion');
    panel.check('service version', version.answer.errorCode === 0 &&
                version.answer.result.version !== '', version.answer.result.version);

    const playlist = await request('GetPlaylist', {startPos: 0, numberResults: 0});
    const items = playlist.answer.result ? playlist.answer.result.itemList : [];
    panel.check('playlist', playlist.echoed && playlist.answer.errorCode === 0 &&
                items.length > 1, items.map(title).join(', '));

    const nowPlaying = [];
    const playingHandle = music.registerCurrentAudioFileInfo((property) => {
      if (property.errorCode === 0) nowPlaying.push(property.result.itemInfo.itemID);
    }, {panel: 'music'});
    panel.check('now playing', await waitFor(() => nowPlaying.length > 0) &&
                nowPlaying[0] === items[0].itemID, music.CurrentAudioFileInfo.result &&
                title(music.CurrentAudioFileInfo.result.itemInfo));

    // Play the second track from the start.
    const play = await request('SetPlayPos', {pos: 1, time: 0});
    panel.check('play the next track', play.answer.errorCode === 0 &&
                play.answer.result.resultCode === 0 &&
                await waitFor(() => nowPlaying[nowPlaying.length - 1] === items[1].itemID),
                title(items[1]));
    const time = () => music.TrackTime.result;
    panel.check('track time', await waitFor(() => time() !== null && time().current === 0 &&
                                                  time().total > 0),
                time() && `${time().current} of ${time().total} s`);

    const repeat = await request('SetRepeatMode', {repeatMode: 1});
    panel.check('repeat on', repeat.answer.errorCode === 0 &&
                await waitFor(() => music.RepeatMode.result !== null &&
                                    music.RepeatMode.result.RepeatMode === 1),
                music.RepeatMode.result);

    const cache = await request('GetCacheStatus');
    const capacity = cache.answer.result;
    panel.check('cache', cache.answer.errorCode === 0 && capacity !== null &&
                capacity.remainingCapacity <= capacity.overallCapacity,
                capacity && `${capacity.remainingCapacity} of ${capacity.overallCapacity} free`);

    const answers = [version, playlist, play, repeat, cache];
    await sleep(100);
    panel.check('each request answered once', answers.every((record) => record.calls === 1));
    music.unregisterCurrentAudioFileInfo(playingHandle);
    music.unregisterAppEnabledMode(presenceHandle);
  },
});
