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
  // A swept drawing is about as large as its source: its file starts with room for that.
  firstCapacity = bytes.length;
}

// bytes: Uint8Array; points: 'temporary' | 'all'; scope: 'blocks' | 'all'.
Module['sweep'] = function(bytes, points, scope) {
  if (bytes.length > Module['maxDrawingBytes']) return dotsweepTooLarge(bytes.length);
  dotsweepHold(bytes);
  var r;
  try {
    r = Module['sweepFile'](points, scope);
  } finally {
    firstCapacity = 0;
  }
  if (r.ok) {
    // The result's own storage, handed over rather than copied: the file goes at once.
    var node = FS.lookupPath('/drawing/out.jww').node;
    r.bytes = node.contents ? node.contents.subarray(0, node.usedBytes) : new Uint8Array(0);
    FS.unlink('/drawing/out.jww');
  }
  return r;
};

// points may also be 'none': the drawing as it is (a swept result).
Module['preview'] = function(bytes, points, scope) {
  if (bytes.length > Module['maxDrawingBytes']) return dotsweepTooLarge(bytes.length);
  dotsweepHold(bytes);
  try {
    return Module['previewFile'](points, scope);
  } finally {
    firstCapacity = 0;
  }
};

// The memory file system grows a file by an eighth at a time past 1 MiB, so writing a large
// drawing copied what was written dozens of times over: a file the sweep writes grows at once
// to its source's size, and by doubling past it.
var firstCapacity = 0;
MEMFS.expandFileStorage = function(node, capacity) {
  var held = node.contents ? node.contents.length : 0;
  if (held >= capacity) return;
  var grown = new Uint8Array(Math.max(capacity, held * 2, firstCapacity, 256));
  if (node.usedBytes > 0) grown.set(node.contents.subarray(0, node.usedBytes), 0);
  node.contents = grown;
};

// Reads and writes copy between a file's bytes and the module's memory, which they are handed
// as signed bytes; a copy between arrays of two element types goes element by element, one
// between arrays of the same type at the speed of memory. The file nodes take their
// operations from a table made when the file system started, which is before this runs.
[MEMFS.stream_ops, MEMFS.ops_table && MEMFS.ops_table.file.stream].forEach(function(ops) {
  if (!ops) return;
  ['read', 'write'].forEach(function(op) {
    var plain = ops[op];
    ops[op] = function(stream, buffer) {
      var args = Array.prototype.slice.call(arguments);
      if (buffer instanceof Int8Array)
        args[1] = new Uint8Array(buffer.buffer, buffer.byteOffset, buffer.length);
      return plain.apply(this, args);
    };
  });
});
