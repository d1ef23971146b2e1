// In our own world, for a document that does not speak for the service:
// leaving it asks no question under the service's name. This listener is
// the window's first (the extension adds it before any of the document's
// scripts run), and at the window itself capturing listeners come before
// the others and the page's own handler, so that none of the page's runs to
// ask for the question.
(() => {
  addEventListener('beforeunload', (event) => event.stopImmediatePropagation(), true);
})
