// The browser's side of the head unit: hard keys passed to the page and the browser's focus,
// the display and languages, the search speller, the apps icon and the two triggers.
'use strict';

definePanel({
  name: 'browserint',
  title: 'Keys, HMI, speller, social media, triggers',
  embeds: [
    {id: 'browserint-keys', type: 'application/x-trv-rotexcontrol'},
    {id: 'browserint-hmi', type: 'application/x-trv-hmiplugin'},
    {id: 'browserint-speller', type: 'application/x-trv-instantsearchplugin'},
    {id: 'browserint-social', type: 'application/x-trv-socialmediaplugin'},
    {id: 'browserint-triggers', type: 'application/x-trv-tavikplugin'},
  ],
  run: async (panel) => {
    const keys = document.getElementById('browserint-keys');
    const hmi = document.getElementById('browserint-hmi');
    const speller = document.getElementById('browserint-speller');
    const social = document.getElementById('browserint-social');
    const triggers = document.getElementById('browserint-triggers');
    const fired = [];
    const handles = ['JoynTrigger', 'AppListTrigger'].map(
        (name) => triggers.addNotificationOnEvent(name, () => fired.push(name)));

    // The page takes the controller's shifts and two hard keys; the browser keeps the rest.
    panel.check('hard keys to the page',
                keys.forwardHardKeys([{hardKey: 1, forward: true}, {hardKey: 2, forward: true}]),
                'keys 1 and 2');
    panel.check('drive shifts to the page',
                keys.forwardDriveShifts([{rotexShift: 0, forward: true},
                                         {rotexShift: 1, forward: true}]), 'shifts 0 and 1');
    panel.check('a key list with a bad item is refused',
                keys.forwardMFLKeys([{mflKey: 4, forward: true}, {mflKey: 5}]) === false);
    await waitFor(() => hmi.currentLanguages !== null, 2000);
    const focused = keys.getBrowserFocusStatus();
    panel.check('browser focus', focused === true, focused ? 'foreground' : 'background');

    // The display and the languages are properties that follow the head unit.
    const languages = hmi.currentLanguages;
    panel.check('current languages', languages !== null &&
                typeof languages.displayLanguage === 'number', languages &&
                `display ${languages.displayLanguage}, voice ${languages.voiceLanguage}`);
    // The default car publishes the size of the first plugin id only, so this object's own
    // size may not have come.
    const size = hmi.displaySize;
    panel.check('display size property', size === null || size.xSize > 0,
                size ? `${size.xSize} × ${size.ySize}` : 'none for this plugin id yet');

    // The speller: the head unit's text entry answers with what the user typed.
    const typed = await new Promise((resolve) => {
      speller.openSearchSpeller(resolve, {title: 'Search the web', predefinedText: '',
                                          browserCharset: 0, typewriterMode: 0,
                                          typewriterCharMax: 64});
      setTimeout(() => resolve(null), 2000);
    });
    panel.check('speller text', typed !== null && typed.text !== '', typed && typed.text);

    // The apps icon, as a path inside the plugin sandbox.
    panel.check('apps icon set', social.setBrowserAppsIcon('/icons/apps.png', true) === undefined,
                '/icons/apps.png');

    // The default car fires neither trigger; a scenario step setting one to 1 would.
    await sleep(200);
    panel.check('triggers followed', handles.every((handle) => handle > 0),
                fired.length === 0 ? 'none fired' : fired.join(', '));
  },
});
