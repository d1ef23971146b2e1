// In our own world, which the page cannot see or change: our listeners
// come first for every key and button the user presses in the document,
// and the page cannot take them away or stop the event before them.
((report) => {
  for (const type of ['pointerdown', 'mousedown', 'keydown']) {
    addEventListener(type, (event) => { if (event.isTrusted) report(); }, true);
  }
})
