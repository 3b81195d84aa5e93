// Joined to the module (--post-js): a drawing's bytes in and out through the memory file
// system, so that neither the source nor the result is copied into the module's memory.
// What the page's worker and the Node test call.

// Drawings larger than this are refused before they are read: the module's memory (4 GB at
// most) holds the document of one drawing, several times the file's size.
Module['maxDrawingBytes'] = 512 * 1024 * 1024;

function dotsweepTooLarge(size) {
  var mb = Math.ceil(Module['maxDrawingBytes'] / (1024 * 1024));
  return {
    ok: false,
    reason: 'the drawing is too large (' + size + ' bytes; at most ' + mb + ' MB)',
    reasonJapanese: '図面が大きすぎます（' + mb + ' MBまで）',
  };
}

function dotsweepHold(bytes) {
  FS.mkdirTree('/drawing');
  // The module's file may keep the caller's array itself: it only reads it.
  FS.writeFile('/drawing/in.jww', bytes, {canOwn: true});
}

// bytes: Uint8Array; points: 'temporary' | 'all'; scope: 'blocks' | 'all'.
Module['sweepBytes'] = function(bytes, points, scope) {
  if (bytes.length > Module['maxDrawingBytes']) return dotsweepTooLarge(bytes.length);
  dotsweepHold(bytes);
  var r = Module['sweepFile'](points, scope);
  if (r.ok) {
    r.bytes = FS.readFile('/drawing/out.jww');
    FS.unlink('/drawing/out.jww');
  }
  return r;
};

// points may also be 'none': the drawing as it is (a swept result).
Module['previewBytes'] = function(bytes, points, scope) {
  if (bytes.length > Module['maxDrawingBytes']) return dotsweepTooLarge(bytes.length);
  dotsweepHold(bytes);
  return Module['previewFile'](points, scope);
};
