// In our own world: the document's origin, then those of the frames above
// it, nearest first, as the engine judges them (an about:blank or srcdoc
// document has the origin of the one that made it, a data: or sandboxed
// one none, "null"), one per line.
(() => [self.origin, ...Array.from(location.ancestorOrigins)].join('\n'))
