// The page's side of the module: a drawing's bytes go into the memory file system and the
// result's come out each in one piece and uncopied, where the binding would copy them a byte
// at a time.
Module['sweep'] = function (bytes, points, scope) {
  var folder = '/drawing';
  FS.mkdirTree(folder);
  // The file takes the caller's array as it stands, without a copy: the job only reads it.
  FS.writeFile(folder + '/in.jww', bytes, {canOwn: true});
  firstCapacity = bytes.length;
  var r;
  try {
    r = Module['sweepFile'](points, scope);
  } finally {
    firstCapacity = 0;
  }
  if (r.ok) {
    // The result's own storage, handed over rather than copied: the file goes at once.
    var node = FS.lookupPath(folder + '/out.jww').node;
    r.bytes = node.contents ? node.contents.subarray(0, node.usedBytes) : new Uint8Array(0);
    FS.unlink(folder + '/out.jww');
  }
  return r;
};

// The memory file system grows a file by an eighth at a time past 1 MiB, so writing a large
// drawing copied what was written dozens of times over. A swept drawing is about as large as
// its source: a file the sweep writes grows at once to that, and by doubling past it.
var firstCapacity = 0;
MEMFS.expandFileStorage = function (node, capacity) {
  var held = node.contents ? node.contents.length : 0;
  if (held >= capacity) return;
  var grown = new Uint8Array(Math.max(capacity, held * 2, firstCapacity, 256));
  if (node.usedBytes > 0) grown.set(node.contents.subarray(0, node.usedBytes), 0);
  node.contents = grown;
};

// Reads and writes copy between a file's bytes and the module's memory, which they are handed
// as signed bytes; a copy between arrays of two element types goes element by element, one
// between arrays of the same type at the speed of memory.
// The file nodes take their operations from a table made when the file system started, which
// is before this runs.
[MEMFS.stream_ops, MEMFS.ops_table && MEMFS.ops_table.file.stream].forEach(function (ops) {
  if (!ops) return;
  ['read', 'write'].forEach(function (op) {
    var plain = ops[op];
    ops[op] = function (stream, buffer) {
      var args = Array.prototype.slice.call(arguments);
      if (buffer instanceof Int8Array)
        args[1] = new Uint8Array(buffer.buffer, buffer.byteOffset, buffer.length);
      return plain.apply(this, args);
    };
  });
});
