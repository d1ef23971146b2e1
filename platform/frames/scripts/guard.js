// In the page's own world, as the engine makes a global object for a
// document that does not speak for the service, before it runs any of the
// document's scripts (the engine makes a document's global object only
// when something first reaches for it, and tells the extension as it does;
// a child frame's contentWindow and an about:blank document a frame writes
// into get theirs the same way, and are judged by their own origin and
// their own frames above them).
//
// Why the document's scripts cannot get back what this takes:
// - The functions are replaced where they live, on the global object and on
//   every object of its prototype chain that has one of the same name, as
//   properties that can be neither written, deleted nor redefined: every
//   later delete, assignment or Object.defineProperty fails.
// - The engine's own functions are not kept anywhere a script can reach;
//   what the replacements need is held in this function's closure, taken
//   before the page could change it.
// - Another global object that would still have them must be another
//   document: one of the same origin is guarded the same way when it is
//   made, and one of another origin does not let this document call its
//   functions.
// What these functions would do, they answer as the engine does when the
// user refuses: no window, no box (false and null for the questions), no
// printing.
//
// fence: the document is of the site's origin though a frame above it is
// another site's. It is made another origin for the site's other
// documents: an origin whose domain was set is the same origin only as
// another whose domain was set to the same value, and the service's
// documents leave theirs unset (or set it to the registrable domain, to
// reach their other hosts; this one's is its whole host), so it can
// neither reach into the service's documents nor start a navigation in
// their name. The setter is taken, so that it cannot be set again to
// match.
((fence) => {
  'use strict';
  const defineProperty = Object.defineProperty;
  const getOwnPropertyDescriptor = Object.getOwnPropertyDescriptor;
  const getPrototypeOf = Object.getPrototypeOf;
  const hasOwn = Object.hasOwn;
  const apply = Reflect.apply;
  const lower = String.prototype.toLowerCase;
  const fix = (object, name, value) =>
    defineProperty(object, name, {value, writable: false, enumerable: true, configurable: false});
  const refusals = [['open', null], ['alert', undefined], ['confirm', false],
                    ['prompt', null], ['print', undefined]];
  for (const [name, answer] of refusals) {
    const refused = function () { return answer; };
    for (let object = window; object !== null; object = getPrototypeOf(object)) {
      if (object === window || hasOwn(object, name)) fix(object, name, refused);
    }
  }
  // document.open with a window's three arguments is window.open.
  const documentOpen = Document.prototype.open;
  fix(Document.prototype, 'open', function open(...args) {
    return args.length > 2 ? null : apply(documentOpen, this, args);
  });
  // Printing has a second way in.
  const execCommand = Document.prototype.execCommand;
  fix(Document.prototype, 'execCommand', function execCommand_(...args) {
    return apply(lower, String(args[0]), []) === 'print' ? false
                                                          : apply(execCommand, this, args);
  });
  if (fence) {
    const domain = getOwnPropertyDescriptor(Document.prototype, 'domain');
    document.domain = document.domain;
    defineProperty(Document.prototype, 'domain',
                   {get: domain.get, set() {}, enumerable: true, configurable: false});
  }
})
