// The page's side of the module: a drawing's bytes go into the memory file system and the
// result's come out each in one piece, where the binding would copy them a byte at a time.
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
    r.bytes = FS.readFile(folder + '/out.jww');
    FS.unlink(folder + '/out.jww');
  }
  return r;
};

// The memory file system grows a file by an eighth at a time past 1 MiB, so writing a large
// drawing copied what was written dozens of times over. A swept drawing is about as large as
// its source: a file the sweep writes starts with room for that, and grows by doubling past it.
var firstCapacity = 0;
MEMFS.expandFileStorage = function (node, capacity) {
  var held = node.contents ? node.contents.length : 0;
  if (held >= capacity) return;
  var grown = new Uint8Array(Math.max(capacity, held * 2, held ? 256 : firstCapacity));
  if (node.usedBytes > 0) grown.set(node.contents.subarray(0, node.usedBytes), 0);
  node.contents = grown;
};
