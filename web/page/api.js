// window.Dotsweep: the page's way to the module, and the tests'. Every call goes to one Web
// Worker, which converts one drawing at a time, so the page stays responsive.
//   Dotsweep.sweep(bytes, {points: 'temporary' | 'all', scope: 'blocks' | 'all'})
//     -> {ok, bytes, version, textForm, removed: {temporary, real, topLevel, inBlocks}, reason}
//   Dotsweep.preview(bytes, choice) -> the SVG text (rejects with the reason); choice.points
//     may also be 'none': the drawing as it is.
// `bytes` is a Uint8Array the caller keeps; `reason` is in Dotsweep.language ('ja' or 'en'),
// `reasons` holds both.
'use strict';
(function() {
  var worker = null;
  var waiting = new Map();
  var nextId = 1;

  function start() {
    // A worker cannot be loaded from a file: URL; its code comes as text (worker-src.js).
    var url = URL.createObjectURL(
        new Blob([window.DotsweepWorkerSource], {type: 'text/javascript'}));
    worker = new Worker(url);
    worker.onmessage = function(event) {
      var done = waiting.get(event.data.id);
      waiting.delete(event.data.id);
      if (done) done.resolve(event.data.result);
    };
    worker.onerror = function(event) {
      // The worker is gone (its memory, most likely): every task waiting fails, the next
      // one starts a new worker.
      var message = event.message || 'the worker stopped';
      waiting.forEach(function(done) {
        done.resolve({
          ok: false,
          reason: 'the converter stopped: ' + message,
          reasonJapanese: '変換が止まりました（' + message + '）',
        });
      });
      waiting.clear();
      worker.terminate();
      worker = null;
    };
  }

  function post(op, bytes, choice) {
    if (!(bytes instanceof Uint8Array)) return Promise.reject(new TypeError('bytes: a Uint8Array'));
    choice = choice || {};
    if (!worker) start();
    var id = nextId++;
    // A copy goes to the worker, which may keep it as its file: the caller's stays usable.
    var copy = bytes.slice();
    return new Promise(function(resolve) {
      waiting.set(id, {resolve: resolve});
      worker.postMessage(
          {id: id, op: op, bytes: copy, points: choice.points || 'all', scope: choice.scope || 'all'},
          [copy.buffer]);
    });
  }

  function withReason(r) {
    if (!r.ok) {
      r.reasons = {ja: r.reasonJapanese, en: r.reason};
      delete r.reasonJapanese;
      r.reason = Dotsweep.language === 'en' ? r.reasons.en : r.reasons.ja;
    }
    return r;
  }

  var Dotsweep = {
    language: 'ja',
    // The largest drawing the page takes (the module refuses larger ones as well).
    maxDrawingBytes: 512 * 1024 * 1024,
    sweep: function(bytes, choice) {
      return post('sweep', bytes, choice).then(withReason);
    },
    preview: function(bytes, choice) {
      return post('preview', bytes, choice).then(function(r) {
        if (r.ok) return r.svg;
        var e = new Error(withReason(r).reason);
        e.reasons = r.reasons;
        throw e;
      });
    },
  };
  window.Dotsweep = Dotsweep;
})();
