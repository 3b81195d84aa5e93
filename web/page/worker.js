// The page's worker: the module (joined before this code in worker-src.js) does each task the
// page posts, one at a time, in the order they came. A task: {id, op: 'sweep' | 'preview',
// bytes, points, scope}; the answer: {id, result}, the result's bytes handed over, not copied.
'use strict';
var dotsweepReady = DotsweepModule();
var dotsweepQueue = Promise.resolve();

function dotsweepDo(module, task) {
  try {
    if (task.op === 'sweep') return module.sweep(task.bytes, task.points, task.scope);
    if (task.op === 'preview') return module.preview(task.bytes, task.points, task.scope);
    return {ok: false, reason: 'unknown task ' + task.op, reasonJapanese: '不明な処理です'};
  } catch (e) {
    // The module gave out (its memory, most likely) and may be left unusable: the next
    // drawing gets a new one, and this one's memory goes with the old.
    dotsweepReady = DotsweepModule();
    var memory = e && (e.name === 'RangeError' || /memory/i.test(String(e.message)));
    return {
      ok: false,
      reason: memory ? 'out of memory' : 'internal error: ' + e,
      reasonJapanese: memory ? 'メモリが足りません' : '予期しないエラーが起きました（' + e + '）',
    };
  }
}

self.onmessage = function(event) {
  var task = event.data;
  dotsweepQueue = dotsweepQueue.then(function() {
    return dotsweepReady.then(function(module) {
      var result = dotsweepDo(module, task);
      var transfer = result.bytes ? [result.bytes.buffer] : [];
      self.postMessage({id: task.id, result: result}, transfer);
    });
  });
};
