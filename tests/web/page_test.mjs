// The page in Debian's Chromium, opened from disk (scripts/test-web prepares the folders):
//   node page_test.mjs PAGE_DIR DRAWINGS BROKEN EXPECTED [SCREENSHOTS]
// Through window.Dotsweep.sweep every drawing of DRAWINGS under the four settings must come out
// as dotsweep-cli's bytes (EXPECTED/<points>-<scope>/), and every drawing of BROKEN must be
// refused with the CLI's reason (and a Japanese one). Then through the page's own controls:
// drawings put on the file input and dropped, the choice changed, "すべてダウンロード" taken and
// unpacked: the zip holds the CLI's bytes under the drawings' names (a name taken twice
// numbered, a picked folder's layout kept); the preview zoomed, panned and fitted again. No request may leave the
// page's own files. SCREENSHOTS, when given, receives pictures of the page.
import assert from 'node:assert/strict';
import {copyFileSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

const [pageDir, drawings, broken, expected, screenshots] = process.argv.slice(2);
// The page's npm packages: the browser driver and the zip library the page itself uses.
const require = createRequire(new URL('../../web/npm/package.json', import.meta.url));
const {chromium} = require('playwright-core');
const {unzipSync} = require('fflate');

const jww = (folder) => readdirSync(folder).filter((n) => n.endsWith('.jww')).sort();
const byName = (file) => new Map(JSON.parse(readFileSync(path.join(expected, file), 'utf8'))
                                     .map((d) => [path.basename(d.source ?? d.file), d]));
const settings = [['temporary', 'blocks'], ['temporary', 'all'], ['all', 'blocks'], ['all', 'all']];

// Every wait is short and says what it waited for.
const within = async (what, seconds, promise) => {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out after ${seconds} s waiting for ${what}`)),
                       seconds * 1000);
  });
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
};

const browser = await chromium.launch({executablePath: '/usr/bin/chromium', args: ['--no-sandbox']});
const failures = [];
const check = async (what, fn) => {
  try {
    await fn();
  } catch (e) {
    failures.push(`${what}: ${e.message}`);
  }
};
const requests = [];
let apiIdentical = 0, controlsChecked = false;
try {
  const context = await browser.newContext({acceptDownloads: true, viewport: {width: 1280, height: 1000},
                                            locale: 'ja-JP'});
  context.on('request', (r) => requests.push(r.url()));
  // The page must work with the network cut.
  await context.setOffline(true);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await within('the page to load', 20,
               page.goto(pathToFileURL(path.join(pageDir, 'index.html')).href));
  await within('window.Dotsweep', 10, page.waitForFunction(() => window.Dotsweep?.sweep));

  // ---- the API ----
  const names = jww(drawings);
  for (const name of names) {
    await check(`API ${name}`, async () => {
      const source = readFileSync(path.join(drawings, name)).toString('base64');
      const results = await within(`the API to sweep ${name}`, 60, page.evaluate(
          async ([source, settings]) => {
            const bytes = Uint8Array.from(atob(source), (c) => c.charCodeAt(0));
            const out = [];
            for (const [points, scope] of settings) {
              const r = await window.Dotsweep.sweep(bytes, {points, scope});
              let text = '';
              if (r.ok) for (const b of r.bytes) text += String.fromCharCode(b);
              out.push({ok: r.ok, reason: r.reason, bytes: btoa(text)});
            }
            return out;
          },
          [source, settings]));
      settings.forEach(([points, scope], k) => {
        const r = results[k];
        assert.ok(r.ok, `${points}-${scope}: failed: ${r.reason}`);
        assert.ok(readFileSync(path.join(expected, `${points}-${scope}`, name))
                      .equals(Buffer.from(r.bytes, 'base64')),
                  `${points}-${scope}: bytes differ from dotsweep-cli's`);
        apiIdentical++;
      });
    });
  }
  const reasons = byName('broken.json');
  for (const name of jww(broken)) {
    await check(`API broken ${name}`, async () => {
      const source = readFileSync(path.join(broken, name)).toString('base64');
      const r = await within(`the API to refuse ${name}`, 30, page.evaluate(async (source) => {
        const r = await window.Dotsweep.sweep(Uint8Array.from(atob(source), (c) => c.charCodeAt(0)),
                                              {points: 'all', scope: 'all'});
        return {ok: r.ok, reason: r.reason, reasons: r.reasons};
      }, source));
      assert.equal(r.ok, false);
      assert.equal(r.reasons.en, reasons.get(name).error);
      assert.equal(r.reason, r.reasons.ja);
      assert.match(r.reason, /[ぁ-んァ-ン一-龯]/, 'the reason is not in Japanese');
    });
  }
  const real = names.find((n) => /^v\d/.test(n));
  if (real) await check('API preview', async () => {
    const source = readFileSync(path.join(drawings, real)).toString('base64');
    const svg = await within('a preview', 30, page.evaluate(async (source) => window.Dotsweep.preview(
        Uint8Array.from(atob(source), (c) => c.charCodeAt(0)), {points: 'all', scope: 'all'}), source));
    assert.match(svg, /^<\?xml[^]*<svg[^]*class="drawing"[^]*<\/svg>\s*$/);
  });

  // ---- the page's own controls ----
  // Two drawings with real points (the choice changes their counts), then a third by drop,
  // and under the first one's name again, which the zip must number.
  const allAll = byName('all-all.json'), temporaryAll = byName('temporary-all.json');
  const withBoth = names.filter((n) => /^v\d/.test(n) && allAll.get(n)?.removed.real > 0 &&
                                     allAll.get(n).removed.temporary > 0).reverse();
  if (withBoth.length < 3) {
    console.log('page_test: fewer than three real drawings with both kinds of points (no ' +
                'corpus?): the page\'s controls are not checked');
  } else {
    await controls(withBoth);
    controlsChecked = true;
  }
  async function controls([first, second, third]) {
    const notDrawing = jww(broken).find((n) => n.startsWith('not-a-drawing'));
    await page.setInputFiles('#files', [path.join(drawings, first), path.join(drawings, second),
                                        path.join(broken, notDrawing)]);
    const dropped = [[third, third], [first, first]].map(([file, as]) => ({
      name: as, bytes: readFileSync(path.join(drawings, file)).toString('base64')}));
    await page.evaluate((files) => {
      const data = new DataTransfer();
      for (const f of files)
        data.items.add(new File([Uint8Array.from(atob(f.bytes), (c) => c.charCodeAt(0))], f.name));
      document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true,
                                                         cancelable: true}));
    }, dropped);
    const rowsDone = (n) => within(`${n} rows converted`, 30, page.waitForFunction((n) => {
      const rows = document.querySelectorAll('#rows tbody tr');
      return rows.length === n && !document.querySelector('#rows td.state') &&
             document.querySelector('#progress').hidden;
    }, n));
    const table = () => page.$$eval('#rows tbody tr', (rows) => rows.map((tr) => ({
      name: tr.querySelector('td.name').textContent,
      reason: tr.querySelector('td.reason')?.textContent,
      counts: [...tr.querySelectorAll('td.count')].map((td) => Number(td.textContent.replace(/,/g, ''))),
    })));
    const countsOf = (cli, name) => {
      const r = cli.get(name).removed;
      return [r.temporary, r.real, r.top_level, r.in_blocks];
    };
    await check('the rows under the default choice', async () => {
      await rowsDone(5);
      const rows = await table();
      assert.deepEqual(rows.map((r) => r.name), [first, second, notDrawing, third, first]);
      assert.equal(rows[2].reason, 'Jw_cadの図面（JWW）ではありません');
      for (const r of rows.filter((r) => !r.reason)) assert.deepEqual(r.counts, countsOf(allAll, r.name));
    });
    const shown = (what) => within(`the preview of ${what}`, 30, page.waitForFunction(
        (what) => document.querySelector('#preview').dataset.shown === what &&
                  document.querySelector('#pane-before svg .drawing') &&
                  document.querySelector('#pane-after svg .drawing'), `${what}`));
    await check('the preview of the selected drawing', async () => {
      await shown(`all-all ${first}`);
      // The marks of the points to go are in the first picture only.
      const marks = await page.evaluate(() => [
        document.querySelectorAll('#pane-before svg .removed').length,
        document.querySelectorAll('#pane-after svg .removed').length]);
      assert.equal(marks[0], allAll.get(first).removed.temporary + allAll.get(first).removed.real);
      assert.equal(marks[1], 0);
    });
    await check('zoom, pan and fit', async () => {
      const box = await page.locator('#pane-before').boundingBox();
      // Whole pixels: the events' positions are.
      const at = {x: Math.round(box.x + box.width * 0.3), y: Math.round(box.y + box.height * 0.6)};
      // The paper point under the screen point, and the view of both panes.
      const state = (x, y) => page.evaluate(([x, y]) => {
        const svg = document.querySelector('#pane-before svg');
        const p = new DOMPoint(x, y).matrixTransform(svg.getScreenCTM().inverse());
        return {p: [p.x, p.y], before: svg.getAttribute('viewBox'),
                after: document.querySelector('#pane-after svg').getAttribute('viewBox')};
      }, [x, y]);
      const fit = await state(at.x, at.y);
      await page.mouse.move(at.x, at.y);
      await page.mouse.wheel(0, -400);
      const zoomed = await within('the zoom', 5, page.waitForFunction(
          (fit) => document.querySelector('#pane-before svg').getAttribute('viewBox') !== fit,
          fit.before)).then(() => state(at.x, at.y));
      assert.ok(Number(zoomed.before.split(' ')[2]) < Number(fit.before.split(' ')[2]) * 0.8,
                'the wheel did not zoom in');
      zoomed.p.forEach((v, k) => assert.ok(Math.abs(v - fit.p[k]) < 0.01, 'the cursor\'s point moved'));
      assert.equal(zoomed.after, zoomed.before, 'the panes show different parts');
      await page.mouse.down();
      await page.mouse.move(at.x + 100, at.y + 40, {steps: 4});
      await page.mouse.up();
      const panned = await state(at.x + 100, at.y + 40);
      panned.p.forEach((v, k) => assert.ok(Math.abs(v - zoomed.p[k]) < 0.01, 'the drag did not pan'));
      await page.mouse.dblclick(at.x, at.y);
      assert.equal((await state(at.x, at.y)).before, fit.before, 'a double click did not fit');
    });
    await check('the choice changed', async () => {
      await page.check('input[name=points][value=temporary]');
      await rowsDone(5);
      const rows = await table();
      for (const r of rows.filter((r) => !r.reason)) {
        assert.deepEqual(r.counts, countsOf(temporaryAll, r.name));
        assert.notDeepEqual(r.counts, countsOf(allAll, r.name));
      }
    });
    await check('ダウンロード', async () => {
      const [download] = await within('a drawing\'s download', 30, Promise.all([
        page.waitForEvent('download'), page.click('#rows tbody tr:nth-child(2) button.download')]));
      assert.equal(download.suggestedFilename(), second);
      const chunks = [];
      for await (const chunk of await download.createReadStream()) chunks.push(chunk);
      assert.ok(readFileSync(path.join(expected, 'temporary-all', second)).equals(Buffer.concat(chunks)),
                'bytes differ from dotsweep-cli\'s');
    });
    await check('すべてダウンロード', async () => {
      const [download] = await within('the zip download', 30, Promise.all([
        page.waitForEvent('download'), page.click('#download-all')]));
      const dir = mkdtempSync(path.join(tmpdir(), 'page-test-'));
      try {
        const zipPath = path.join(dir, 'all.zip');
        await download.saveAs(zipPath);
        const entries = unzipSync(readFileSync(zipPath));
        const numbered = first.replace(/\.jww$/, '~1.jww');
        assert.deepEqual(Object.keys(entries).sort(), [first, second, third, numbered].sort());
        for (const [entry, bytes] of Object.entries(entries)) {
          const source = entry === numbered ? first : entry;
          assert.ok(readFileSync(path.join(expected, 'temporary-all', source)).equals(Buffer.from(bytes)),
                    `${entry}: bytes differ from dotsweep-cli's`);
        }
      } finally {
        rmSync(dir, {recursive: true, force: true});
      }
    });
    if (screenshots) await check('the screenshots', async () => {
      await page.check('input[name=points][value=all]');
      await page.click(`#rows tbody tr:nth-child(2) td.name`);
      await shown(`all-all ${second}`);
      await page.screenshot({path: path.join(screenshots, 'web-page.png'), fullPage: true});
      await page.click('#language');
      assert.equal((await table())[2].reason, 'not a JWW drawing');
      await page.screenshot({path: path.join(screenshots, 'web-page-en.png'), fullPage: true});
      await page.click('#language');
    });
    await check('a drawing over the bound', async () => {
      const bound = await page.evaluate(() => window.Dotsweep.maxDrawingBytes);
      await page.evaluate(() => window.Dotsweep.maxDrawingBytes = 1000);
      try {
        await page.setInputFiles('#files', [path.join(drawings, second)]);
        await rowsDone(6);
      } finally {
        await page.evaluate((bound) => window.Dotsweep.maxDrawingBytes = bound, bound);
      }
      assert.equal((await table())[5].reason, '図面が大きすぎます（512 MBまで）');
    });
    await check('a folder picked', async () => {
      // A folder of drawings at two depths and a file that is no drawing, which is passed over.
      const dir = mkdtempSync(path.join(tmpdir(), 'page-test-'));
      try {
        const top = path.join(dir, '図面');
        mkdirSync(path.join(top, '1階'), {recursive: true});
        copyFileSync(path.join(drawings, first), path.join(top, first));
        copyFileSync(path.join(drawings, second), path.join(top, '1階', first));
        writeFileSync(path.join(top, 'readme.txt'), 'no drawing');
        await page.click('#clear');
        await page.check('input[name=points][value=all]');
        await page.setInputFiles('#folder', top);
        await rowsDone(2);
        const rows = await table();
        const inside = [`図面/${first}`, `図面/1階/${first}`];
        assert.deepEqual(rows.map((r) => r.name).sort(), [...inside].sort());
        const [download] = await within('the folder\'s zip', 30, Promise.all([
          page.waitForEvent('download'), page.click('#download-all')]));
        const chunks = [];
        for await (const chunk of await download.createReadStream()) chunks.push(chunk);
        const entries = unzipSync(Buffer.concat(chunks));
        assert.deepEqual(Object.keys(entries).sort(), [...inside].sort());
        assert.ok(readFileSync(path.join(expected, 'all-all', second))
                      .equals(Buffer.from(entries[inside[1]])), 'bytes differ from dotsweep-cli\'s');
      } finally {
        rmSync(dir, {recursive: true, force: true});
      }
    });
    await check('a folder dropped', async () => {
      // What a desktop's drop hands over: a folder entry whose reader gives its children in
      // batches until an empty one. A file of no drawing inside it is passed over.
      const files = [[first, 'a.jww'], [second, 'b.JWW']].map(([file, as]) => ({
        name: as, bytes: readFileSync(path.join(drawings, file)).toString('base64')}));
      await page.click('#clear');
      await page.evaluate((files) => {
        const fileEntry = (dir, name, contents) => ({
          isFile: true, isDirectory: false, name, fullPath: `${dir}/${name}`,
          file: (ok) => setTimeout(() => ok(new File([contents], name))),
        });
        const dirEntry = (fullPath, batches) => ({
          isFile: false, isDirectory: true, name: fullPath.slice(fullPath.lastIndexOf('/') + 1),
          fullPath, createReader: () => {
            const left = [...batches, []];
            return {readEntries: (ok) => setTimeout(() => ok(left.shift()))};
          },
        });
        const [a, b] = files.map((f) => Uint8Array.from(atob(f.bytes), (c) => c.charCodeAt(0)));
        const top = dirEntry('/現場A', [
          [fileEntry('/現場A', files[0].name, a), fileEntry('/現場A', 'memo.txt', 'no drawing')],
          [dirEntry('/現場A/2階', [[fileEntry('/現場A/2階', files[1].name, b)]])],
        ]);
        const drop = new Event('drop', {bubbles: true, cancelable: true});
        Object.defineProperty(drop, 'dataTransfer', {value: {
          items: [{kind: 'file', webkitGetAsEntry: () => top, getAsFile: () => null}], files: []}});
        document.body.dispatchEvent(drop);
      }, files);
      await rowsDone(2);
      // In name order, folders among files, as a folder picked comes.
      const inside = ['現場A/2階/b.JWW', '現場A/a.jww'];
      assert.deepEqual((await table()).map((r) => r.name), inside);
      const [download] = await within('the dropped folder\'s zip', 30, Promise.all([
        page.waitForEvent('download'), page.click('#download-all')]));
      const chunks = [];
      for await (const chunk of await download.createReadStream()) chunks.push(chunk);
      const entries = unzipSync(Buffer.concat(chunks));
      assert.deepEqual(Object.keys(entries).sort(), [...inside].sort());
      assert.ok(readFileSync(path.join(expected, 'all-all', second)).equals(Buffer.from(entries[inside[0]])),
                'bytes differ from dotsweep-cli\'s');
    });
  }
  assert.deepEqual(errors, [], 'the page threw');
} finally {
  await browser.close();
}

const foreign = requests.filter((u) => !/^(file|blob|data):/.test(u));
if (foreign.length) failures.push(`requests beyond the page's own files: ${foreign.join(', ')}`);
if (failures.length) {
  console.error(failures.join('\n'));
  process.exit(1);
}
console.log(`page_test: ${apiIdentical} sweeps through window.Dotsweep byte-identical, ` +
            `${jww(broken).length} broken drawings refused; ` +
            (controlsChecked ? 'the page\'s controls and its zips, ' : '') +
            `${requests.length} requests (all file:, blob: or data:) checked, offline`);
