// In our own world, in the top frame's document when it speaks for the
// service: where the service's documents send the top frame, and whether
// by a form. The engine fires "navigate" at the top frame's own window only
// for a navigation that a document of the same origin starts, before it
// asks the view about it; a document of the site under another site's
// frame is of another origin by then (guard.js). A step through the
// history is reported where it is asked for (asks.js).
((report) => {
  if (typeof navigation === 'undefined') return;
  navigation.addEventListener('navigate', (event) => {
    if (event.navigationType !== 'traverse') {
      report(event.destination.url, event.formData !== null);
    }
  });
})
