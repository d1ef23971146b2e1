// In the page's own world of a document that speaks for the service, before
// any of its scripts run: what it asks of the program beyond its own page
// is told to the view just before the engine asks the view about it, so
// that the view knows it for the service's. What nobody tells of is
// refused, so a document that went around these asks for nothing. The
// functions stay as the page may expect them (writable, configurable);
// only the service's own documents can reach them.
((report) => {
  'use strict';
  const defineProperty = Object.defineProperty;
  const getOwnPropertyDescriptor = Object.getOwnPropertyDescriptor;
  const apply = Reflect.apply;
  const lower = String.prototype.toLowerCase;
  const resolved = (address) => {
    if (address === undefined || address === null || String(address) === '') return '';
    try {
      return new URL(String(address), document.baseURI).href;
    } catch (error) {
      return String(address);
    }
  };
  const wrap = (object, name, kind, addressOf, asks = () => true) => {
    const own = object !== null && object !== undefined ? getOwnPropertyDescriptor(object, name)
                                                        : undefined;
    if (own === undefined || typeof own.value !== 'function') return;
    const original = own.value;
    const wrapper = {
      [name](...args) {
        if (asks(args)) report(kind, addressOf(args));
        return apply(original, this, args);
      },
    }[name];
    defineProperty(object, name, {...own, value: wrapper});
  };
  const none = () => '';
  wrap(window, 'open', 'window', (args) => resolved(args[0]));
  for (const name of ['alert', 'confirm', 'prompt']) wrap(window, name, 'box', none);
  // document.open with a window's three arguments is window.open.
  wrap(Document.prototype, 'open', 'window', (args) => resolved(args[0]),
       (args) => args.length > 2);
  wrap(window, 'print', 'print', none);
  wrap(Document.prototype, 'execCommand', 'print', none,
       (args) => apply(lower, String(args[0]), []) === 'print');
  for (const name of ['back', 'forward', 'go']) wrap(History.prototype, name, 'step', none);
  if (typeof Navigation !== 'undefined') {
    for (const name of ['back', 'forward', 'traverseTo']) {
      wrap(Navigation.prototype, name, 'step', none);
    }
  }
})
