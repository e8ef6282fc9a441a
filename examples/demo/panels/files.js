// The sandboxed file store: write a note, read it back, list it, remove it.
'use strict';

definePanel({
  name: 'files',
  title: 'File store',
  embeds: [{id: 'files', type: 'application/x-trv-Filesystemplugin'}],
  run: async (panel) => {
    const files = document.getElementById('files');
    panel.check('version', typeof files.version === 'string' && files.version !== '', files.version);
    const text = `Notes from the demo, ${new Date().toISOString()}: Grüße`;
    files.createDir('/demo');
    files.createFile('/demo/notes.txt');
    panel.check('file written', files.writeFile('/demo/notes.txt', text).errorCode === 0);
    const read = files.readFile('/demo/notes.txt');
    panel.check('file read back', read.errorCode === 0 && read.data.fileContents === text,
                read.data.fileContents);
    const listing = files.getDirContent('/demo');
    panel.check('directory lists it', listing.errorCode === 0 &&
                listing.data.directoryInfo.some((entry) => entry.name === 'notes.txt'),
                listing.data.directoryInfo.map((entry) => `${entry.name} (${entry.size} bytes)`)
                    .join(', '));
    panel.check('removed again', files.deleteFile('/demo/notes.txt').errorCode === 0 &&
                files.removeDir('/demo').errorCode === 0);
  },
});
