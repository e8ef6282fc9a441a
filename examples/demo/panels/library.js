// Every plugin the libraries list answers with its version.
'use strict';

definePanel({
  name: 'library',
  title: 'Plugin library',
  run: async (panel) => {
    const types = Array.from({length: navigator.mimeTypes.length},
                             (_, i) => navigator.mimeTypes[i].type);
    panel.check('plugin libraries loaded', navigator.plugins.length >= 1,
                Array.from({length: navigator.plugins.length},
                           (_, i) => navigator.plugins[i].filename).join(', '));
    panel.check('MIME types listed', types.length >= 1, `${types.length} types`);
    const section = document.querySelector('section[data-panel="library"]');
    for (const type of types) {
      const embed = document.createElement('embed');
      embed.type = type;
      section.appendChild(embed);
      const version = embed.version;
      panel.check(type.replace(/^application\//, ''), typeof version === 'string' && version !== '',
                  version);
    }
  },
});
