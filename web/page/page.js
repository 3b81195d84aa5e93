// The page: drawings in (picked or dropped, folders walked), a row each with what the sweep
// removes, the selected drawing's preview before and after, the results downloaded one by
// one or as a zip. All conversion goes through window.Dotsweep (api.js).
'use strict';
(function() {
  var WORDS = {
    ja: {
      subtitle: 'JWW図面の点を削除',
      promise: '図面はこのコンピューターの中だけで変換され、どこにも送られません。元の図面は変更されません。',
      points: '削除する点', temporary: '仮点だけ削除', allPoints: '実点と仮点を削除',
      scope: '対象', blocks: 'ブロック内のみ対象', allData: '全データ対象',
      dropHere: 'ここに図面（.jww）またはフォルダをドロップしてください',
      pickFiles: 'ファイルを選ぶ', pickFolder: 'フォルダを選ぶ',
      bound: function(mb) { return '1つの図面は ' + mb + ' MB まで扱えます。'; },
      downloadAll: 'すべてダウンロード', clear: '一覧を消去', download: 'ダウンロード',
      name: '図面', version: 'バージョン', textForm: '文字コード',
      cTemporary: '仮点', cReal: '実点', cTop: '図面上', cBlocks: 'ブロック内',
      empty: 'まだ図面がありません。',
      before: '変換前（削除される点に印）', after: '変換後',
      hint: 'ホイールで拡大・縮小、ドラッグで移動、ダブルクリックで全体を表示',
      cp932: 'シフトJIS', unicode: 'Unicode',
      waiting: '待機中', working: '変換中…',
      progress: function(done, total) { return '変換中 ' + done + ' / ' + total; },
      finished: function(ok, total) {
        return total + '枚中 ' + ok + '枚の図面を変換しました' +
               (ok < total ? '（' + (total - ok) + '枚は変換できません）' : '');
      },
      removedNote: function(t, r) { return '削除される点: 仮点 ' + t + '、実点 ' + r; },
      keyTemporary: '橙: 仮点', keyReal: '赤: 実点',
      afterNote: '点を削除した図面',
      noResult: '変換できないため、変換後の図面はありません',
      previewing: '表示を準備中…',
      pictureTooLarge: '図面が大きいため、図は表示しません（変換はできます）',
      tooLarge: function(mb) { return '図面が大きすぎます（' + mb + ' MBまで）'; },
      unreadable: 'ファイルを読めません',
      languageButton: 'English',
    },
    en: {
      subtitle: 'remove points from JWW drawings',
      promise: 'Drawings are converted on this computer only and sent nowhere. The source drawings are never changed.',
      points: 'Points to remove', temporary: 'Temporary points only', allPoints: 'Real and temporary points',
      scope: 'Where', blocks: 'Inside blocks only', allData: 'The whole drawing',
      dropHere: 'Drop drawings (.jww) or folders here',
      pickFiles: 'Choose files', pickFolder: 'Choose a folder',
      bound: function(mb) { return 'Drawings of up to ' + mb + ' MB each.'; },
      downloadAll: 'Download all', clear: 'Clear the list', download: 'Download',
      name: 'Drawing', version: 'Version', textForm: 'Text',
      cTemporary: 'Temporary', cReal: 'Real', cTop: 'Top level', cBlocks: 'In blocks',
      empty: 'No drawings yet.',
      before: 'Before (points to remove marked)', after: 'After',
      hint: 'Wheel to zoom, drag to move, double-click to see it whole',
      cp932: 'Shift_JIS', unicode: 'Unicode',
      waiting: 'waiting', working: 'converting…',
      progress: function(done, total) { return 'Converting ' + done + ' / ' + total; },
      finished: function(ok, total) {
        return ok + ' of ' + total + ' drawings converted' +
               (ok < total ? ' (' + (total - ok) + ' cannot be)' : '');
      },
      removedNote: function(t, r) { return 'Points removed: temporary ' + t + ', real ' + r; },
      keyTemporary: 'orange: temporary', keyReal: 'red: real',
      afterNote: 'The drawing without the points',
      noResult: 'It cannot be converted: there is no result',
      previewing: 'Preparing the picture…',
      pictureTooLarge: 'The drawing is too large to draw here (it still converts)',
      tooLarge: function(mb) { return 'The drawing is too large (at most ' + mb + ' MB)'; },
      unreadable: 'The file cannot be read',
      languageButton: '日本語',
    },
  };
  var MB = Math.round(Dotsweep.maxDrawingBytes / (1024 * 1024));
  var lang = 'ja';
  var w = function(k) { return WORDS[lang][k]; };

  var rows = [];  // {path, file, results: Map(choiceKey -> result), tr}
  var selected = null;
  var choice = {points: 'all', scope: 'all'};
  var keyOf = function(c) { return c.points + '-' + c.scope; };
  var $ = function(id) { return document.getElementById(id); };

  function el(tag, className, text) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  // ---- words ----
  function applyLanguage() {
    document.documentElement.lang = lang;
    Dotsweep.language = lang;
    document.querySelectorAll('[data-t]').forEach(function(e) {
      e.textContent = w(e.dataset.t);
    });
    document.title = 'Dotsweep — ' + w('subtitle');
    $('language').textContent = w('languageButton');
    $('language').lang = lang === 'ja' ? 'en' : 'ja';
    $('bound').textContent = w('bound')(MB);
    rows.forEach(renderRow);
    renderProgress();
    renderNotes();
  }

  // ---- rows ----
  function current(row) { return row.results.get(keyOf(choice)); }

  function renderRow(row) {
    var tr = row.tr;
    tr.textContent = '';
    tr.classList.toggle('selected', row === selected);
    var r = current(row);
    tr.appendChild(el('td', 'name', row.path));
    if (!r) {
      tr.appendChild(el('td', 'state', row === working ? w('working') : w('waiting')))
          .colSpan = 7;
      return;
    }
    if (!r.ok) {
      tr.classList.add('failed');
      tr.appendChild(el('td', 'reason', r.reasons[lang])).colSpan = 7;
      return;
    }
    tr.classList.remove('failed');
    tr.appendChild(el('td', 'version', 'Ver.' + (r.version / 100).toFixed(2)));
    tr.appendChild(el('td', 'text-form', w(r.textForm)));
    [r.removed.temporary, r.removed.real, r.removed.topLevel, r.removed.inBlocks].forEach(
        function(n) { tr.appendChild(el('td', 'count', n.toLocaleString())); });
    var td = el('td', 'action');
    var b = el('button', 'download', w('download'));
    b.type = 'button';
    b.addEventListener('click', function(event) {
      event.stopPropagation();
      save(r.blob, baseName(row.path));
    });
    td.appendChild(b);
    tr.appendChild(td);
  }

  function addFiles(list) {
    list.forEach(function(item) {
      var row = {path: item.path, file: item.file, results: new Map(), tr: document.createElement('tr')};
      row.tr.tabIndex = 0;
      row.tr.addEventListener('click', function() { select(row); });
      row.tr.addEventListener('keydown', function(event) {
        if (event.target !== row.tr) return;
        var next = event.key === 'ArrowDown' ? row.tr.nextElementSibling
                 : event.key === 'ArrowUp'   ? row.tr.previousElementSibling : null;
        if (next) {
          event.preventDefault();
          next.focus();
          next.click();
        } else if (event.key === 'Enter' || event.key === ' ') {
          event.preventDefault();
          select(row);
        }
      });
      rows.push(row);
      $('rows').tBodies[0].appendChild(row.tr);
      renderRow(row);
    });
    $('empty').hidden = rows.length > 0;
    $('clear').disabled = rows.length === 0;
    if (!selected && rows.length) select(rows[0]);
    work();
  }

  // ---- the batch: every row swept under the current choice, one at a time ----
  var running = false, again = false, working = null, done = 0, total = 0;

  function bytesOf(row) {
    if (row.file.size > Dotsweep.maxDrawingBytes)
      return Promise.resolve({ok: false, reasons: {ja: WORDS.ja.tooLarge(MB), en: WORDS.en.tooLarge(MB)}});
    return row.file.arrayBuffer().then(function(b) { return new Uint8Array(b); }, function() {
      return {ok: false, reasons: {ja: WORDS.ja.unreadable, en: WORDS.en.unreadable}};
    });
  }

  async function work() {
    if (running) {
      again = true;
      return;
    }
    running = true;
    do {
      again = false;
      var k = keyOf(choice), c = {points: choice.points, scope: choice.scope};
      var todo = rows.filter(function(r) { return !r.results.has(k); });
      done = 0;
      total = todo.length;
      renderProgress();
      for (var i = 0; i < todo.length; ++i) {
        if (keyOf(choice) !== k) {
          again = true;
          break;
        }
        var row = todo[i];
        if (rows.indexOf(row) < 0) continue;
        working = row;
        renderRow(row);
        var bytes = await bytesOf(row);
        var r = bytes instanceof Uint8Array ? await Dotsweep.sweep(bytes, c) : bytes;
        bytes = null;
        if (r.ok) {
          // A Blob, which the browser may keep on disk, rather than the bytes in the page.
          r.blob = new Blob([r.bytes], {type: 'application/octet-stream'});
          delete r.bytes;
        }
        row.results.set(k, r);
        working = null;
        ++done;
        renderRow(row);
        renderProgress();
        if (row === selected) showPreview();
      }
    } while (again);
    running = false;
    total = 0;
    renderProgress();
  }

  function renderProgress() {
    var bar = $('progress');
    var okCount = rows.filter(function(r) { var x = current(r); return x && x.ok; }).length;
    if (running && total > 0) {
      bar.hidden = false;
      bar.max = total;
      bar.value = done;
      $('progress-text').textContent = w('progress')(done, total);
    } else {
      bar.hidden = true;
      $('progress-text').textContent = rows.length ? w('finished')(okCount, rows.length) : '';
    }
    $('download-all').disabled = running || okCount === 0;
  }

  // ---- taking files in ----
  function isJww(name) { return /\.jww$/i.test(name); }

  function readAll(reader) {
    return new Promise(function(resolve, reject) {
      var all = [];
      (function more() {
        reader.readEntries(function(batch) {
          if (!batch.length) return resolve(all);
          all = all.concat(batch);
          more();
        }, reject);
      })();
    });
  }

  // The drawings below a dropped entry, with their paths relative to where it was dropped.
  async function walk(entry, top) {
    var path = entry.fullPath.replace(/^\//, '');
    if (entry.isFile) {
      if (!top && !isJww(entry.name)) return [];
      var file = await new Promise(function(resolve, reject) { entry.file(resolve, reject); });
      return [{path: path, file: file}];
    }
    var children = await readAll(entry.createReader());
    children.sort(function(a, b) { return a.name < b.name ? -1 : a.name > b.name ? 1 : 0; });
    var found = [];
    for (var i = 0; i < children.length; ++i) found = found.concat(await walk(children[i], false));
    return found;
  }

  async function dropped(dataTransfer) {
    var entries = [], loose = [];
    Array.prototype.forEach.call(dataTransfer.items || [], function(item) {
      if (item.kind !== 'file') return;
      var entry = item.webkitGetAsEntry && item.webkitGetAsEntry();
      if (entry) entries.push(entry);
      else loose.push(item.getAsFile());
    });
    if (!entries.length && !loose.length) loose = Array.prototype.slice.call(dataTransfer.files || []);
    var found = loose.filter(Boolean).map(function(f) { return {path: f.name, file: f}; });
    for (var i = 0; i < entries.length; ++i) found = found.concat(await walk(entries[i], true));
    addFiles(found);
  }

  // ---- the preview ----
  var view = null, paper = null, previewToken = 0;

  function select(row) {
    var same = row === selected;
    selected = row;
    rows.forEach(function(r) { r.tr.classList.toggle('selected', r === selected); });
    if (!same) view = null;
    showPreview();
  }

  // Pictures of larger drawings, or larger pictures, would hold the tab (and the worker,
  // ahead of the batch) for long; they are not drawn.
  var PREVIEW_MAX_BYTES = 32 * 1024 * 1024;
  var MAX_SVG_CHARS = 64 * 1024 * 1024;
  var lastBefore = null;  // the source's picture last shown: {row, key, lang, content}

  function parseSvg(text) {
    if (text.length > MAX_SVG_CHARS) return w('pictureTooLarge');
    var doc = new DOMParser().parseFromString(text, 'image/svg+xml');
    var svg = doc.documentElement;
    // The page tells the title and the key in its own words, under the picture.
    svg.querySelectorAll('title, g.legend').forEach(function(e) { e.remove(); });
    var edge = svg.querySelector('polygon.paper');
    var xs = [], ys = [];
    if (edge) {
      edge.getAttribute('points').trim().split(/\s+/).forEach(function(p) {
        var xy = p.split(',');
        xs.push(+xy[0]);
        ys.push(+xy[1]);
      });
    }
    var box = xs.length ? {x: Math.min.apply(null, xs), y: Math.min.apply(null, ys)} : null;
    if (box) {
      box.w = Math.max.apply(null, xs) - box.x;
      box.h = Math.max.apply(null, ys) - box.y;
    }
    svg.removeAttribute('width');
    svg.removeAttribute('height');
    svg.setAttribute('preserveAspectRatio', 'xMidYMid meet');
    return {svg: document.importNode(svg, true), paper: box};
  }

  function fitView() {
    if (!paper) return null;
    var m = Math.max(paper.w, paper.h) * 0.02;
    return {x: paper.x - m, y: paper.y - m, w: paper.w + 2 * m, h: paper.h + 2 * m};
  }

  function applyView() {
    if (!view) return;
    document.querySelectorAll('.pane svg').forEach(function(svg) {
      svg.setAttribute('viewBox', view.x + ' ' + view.y + ' ' + view.w + ' ' + view.h);
    });
  }

  function showIn(pane, content) {
    var p = $(pane);
    p.textContent = '';
    if (typeof content === 'string') p.appendChild(el('p', 'pane-message', content));
    else p.appendChild(content);
  }

  function renderNotes() {
    var before = $('note-before'), after = $('note-after');
    before.textContent = '';
    after.textContent = '';
    if (!selected) return;
    $('preview-title').textContent = selected.path;
    var r = current(selected);
    if (!r || !r.ok) return;
    before.appendChild(el('span', '', w('removedNote')(r.removed.temporary.toLocaleString(),
                                                     r.removed.real.toLocaleString())));
    before.appendChild(el('span', 'key temporary', '●'));
    before.appendChild(el('span', '', w('keyTemporary')));
    before.appendChild(el('span', 'key real', '●'));
    before.appendChild(el('span', '', w('keyReal')));
    after.textContent = w('afterNote');
  }

  async function showPreview() {
    var token = ++previewToken;
    var row = selected;
    if (!row) return;
    $('preview').hidden = false;
    renderNotes();
    var r = current(row);
    var c = {points: choice.points, scope: choice.scope};
    var before;
    if (row.file.size > PREVIEW_MAX_BYTES) {
      before = w('pictureTooLarge');
    } else if (lastBefore && lastBefore.row === row && lastBefore.key === keyOf(c) &&
               lastBefore.lang === lang) {
      // The source's picture depends on the choice only: a result arriving leaves it be.
      before = lastBefore.content;
    } else {
      if (!$('pane-before').querySelector('svg')) showIn('pane-before', w('previewing'));
      var bytes = await bytesOf(row);
      if (token !== previewToken) return;
      try {
        before = bytes instanceof Uint8Array ? parseSvg(await Dotsweep.preview(bytes, c))
                                             : bytes.reasons[lang];
      } catch (e) {
        before = e.reasons ? e.reasons[lang] : String(e);
      }
      bytes = null;
      if (token !== previewToken) return;
      lastBefore = {row: row, key: keyOf(c), lang: lang, content: before};
    }
    if (typeof before === 'string') {  // why there is no picture
      showIn('pane-before', before);
    } else {
      paper = before.paper;
      if (!view) view = fitView();
      showIn('pane-before', before.svg);
    }
    var after = null;
    if (!r) {
      after = w('waiting');
    } else if (!r.ok) {
      after = w('noResult');
    } else if (r.blob.size > PREVIEW_MAX_BYTES) {
      after = w('pictureTooLarge');
    } else {
      try {
        var swept = new Uint8Array(await r.blob.arrayBuffer());
        after = parseSvg(await Dotsweep.preview(swept, {points: 'none', scope: 'all'}));
        if (typeof after !== 'string') after = after.svg;
      } catch (e) {
        after = e.reasons ? e.reasons[lang] : String(e);
      }
    }
    if (token !== previewToken) return;
    showIn('pane-after', after);
    applyView();
    // What the panes show now, for whoever waits for it (the tests).
    $('preview').dataset.shown = keyOf(c) + ' ' + row.path;
  }

  function paneEvents(pane) {
    var drag = null;
    pane.addEventListener('wheel', function(event) {
      var svg = pane.querySelector('svg');
      if (!svg || !view) return;
      event.preventDefault();
      var ctm = svg.getScreenCTM();
      if (!ctm) return;
      var at = new DOMPoint(event.clientX, event.clientY).matrixTransform(ctm.inverse());
      var k = Math.pow(1.0015, event.deltaY);
      k = Math.min(Math.max(k, 0.2), 5);
      view = {x: at.x - (at.x - view.x) * k, y: at.y - (at.y - view.y) * k, w: view.w * k, h: view.h * k};
      applyView();
    }, {passive: false});
    pane.addEventListener('pointerdown', function(event) {
      var svg = pane.querySelector('svg');
      if (!svg || !view || event.button !== 0) return;
      drag = {x: event.clientX, y: event.clientY, scale: svg.getScreenCTM().a};
      pane.setPointerCapture(event.pointerId);
      pane.classList.add('dragging');
    });
    pane.addEventListener('pointermove', function(event) {
      if (!drag) return;
      view.x -= (event.clientX - drag.x) / drag.scale;
      view.y -= (event.clientY - drag.y) / drag.scale;
      drag.x = event.clientX;
      drag.y = event.clientY;
      applyView();
    });
    var stop = function() {
      drag = null;
      pane.classList.remove('dragging');
    };
    pane.addEventListener('pointerup', stop);
    pane.addEventListener('pointercancel', stop);
    pane.addEventListener('dblclick', function() {
      view = fitView();
      applyView();
    });
  }

  // ---- taking results home ----
  function baseName(path) { return path.slice(path.lastIndexOf('/') + 1); }

  function save(blob, name) {
    var a = el('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function() { URL.revokeObjectURL(a.href); }, 60000);
  }

  // The programs' rule for a name already taken: the stem, "~" and a number, the extension.
  function freeName(path, taken) {
    if (!taken.has(path.toLowerCase())) return path;
    var slash = path.lastIndexOf('/') + 1, dot = path.lastIndexOf('.');
    if (dot < slash) dot = path.length;
    for (var n = 1;; ++n) {
      var candidate = path.slice(0, dot) + '~' + n + path.slice(dot);
      if (!taken.has(candidate.toLowerCase())) return candidate;
    }
  }

  async function downloadAll() {
    var entries = {}, taken = new Set();
    for (var i = 0; i < rows.length; ++i) {
      var r = current(rows[i]);
      if (!r || !r.ok) continue;
      var name = freeName(rows[i].path, taken);
      taken.add(name.toLowerCase());
      entries[name] = [new Uint8Array(await r.blob.arrayBuffer()), {level: 0}];
    }
    var zip = fflate.zipSync(entries);
    save(new Blob([zip], {type: 'application/zip'}), 'dotsweep.zip');
  }

  // ---- wiring ----
  document.addEventListener('DOMContentLoaded', function() {
    document.querySelectorAll('input[name=points], input[name=scope]').forEach(function(input) {
      input.addEventListener('change', function() {
        choice = {
          points: document.querySelector('input[name=points]:checked').value,
          scope: document.querySelector('input[name=scope]:checked').value,
        };
        rows.forEach(renderRow);
        renderProgress();
        showPreview();
        work();
      });
    });
    $('language').addEventListener('click', function() {
      lang = lang === 'ja' ? 'en' : 'ja';
      applyLanguage();
      if (selected) showPreview();
    });
    var picked = function(input, withFolders) {
      input.addEventListener('change', function() {
        addFiles(Array.prototype.map.call(input.files, function(f) {
          return {path: withFolders && f.webkitRelativePath ? f.webkitRelativePath : f.name, file: f};
        }).filter(function(item) { return !withFolders || isJww(item.path); }));
        input.value = '';
      });
    };
    picked($('files'), false);
    picked($('folder'), true);
    var drop = document.body;
    drop.addEventListener('dragover', function(event) {
      event.preventDefault();
      $('drop').classList.add('over');
    });
    drop.addEventListener('dragleave', function(event) {
      if (!event.relatedTarget) $('drop').classList.remove('over');
    });
    drop.addEventListener('drop', function(event) {
      event.preventDefault();
      $('drop').classList.remove('over');
      dropped(event.dataTransfer);
    });
    $('download-all').addEventListener('click', downloadAll);
    $('clear').addEventListener('click', function() {
      rows.forEach(function(r) { r.tr.remove(); });
      rows = [];
      selected = null;
      $('preview').hidden = true;
      $('empty').hidden = false;
      $('clear').disabled = true;
      renderProgress();
    });
    paneEvents($('pane-before'));
    paneEvents($('pane-after'));
    applyLanguage();
  });
})();
