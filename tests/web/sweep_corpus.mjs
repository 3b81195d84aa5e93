// The page's module under Node against dotsweep-cli (scripts/test-web prepares the folders):
//   node --no-experimental-fetch sweep_corpus.mjs MODULE.js DRAWINGS BROKEN EXPECTED
// Every drawing of DRAWINGS is swept under the four settings and must come out as the bytes
// dotsweep-cli wrote into EXPECTED/<points>-<scope>/, with the counts and version of the CLI's
// JSON beside them and the text form of its info; every drawing of BROKEN must fail with the
// reason the CLI gave for it (EXPECTED/broken.json). Between drawings the module's files are
// gone.
import assert from 'node:assert/strict';
import {readFileSync, readdirSync} from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';

const [modulePath, drawings, broken, expected] = process.argv.slice(2);
const DotsweepModule = createRequire(import.meta.url)(path.resolve(modulePath));
const module = await DotsweepModule();

const jww = (folder) => readdirSync(folder).filter((n) => n.endsWith('.jww')).sort();
// One of the CLI's JSON outputs, by the base name of the drawing each entry is about.
const byName = (file) => new Map(JSON.parse(readFileSync(path.join(expected, file), 'utf8'))
                                     .map((d) => [path.basename(d.source ?? d.file), d]));
const failures = [];
const check = (what, fn) => {
  try {
    fn();
  } catch (e) {
    failures.push(`${what}: ${e.message}`);
  }
};

// The files the module has left in its memory file system, below a folder.
const filesLeft = (folder) => {
  if (!module.FS.analyzePath(folder).exists) return [];
  return module.FS.readdir(folder)
      .filter((n) => n !== '.' && n !== '..')
      .flatMap((n) => {
        const p = `${folder}/${n}`;
        return module.FS.isDir(module.FS.stat(p).mode) ? filesLeft(p) : [p];
      });
};

const names = jww(drawings);
const info = byName('info.json');
let identical = 0;
for (const points of ['temporary', 'all']) {
  for (const scope of ['blocks', 'all']) {
    const setting = `${points}-${scope}`;
    const cli = byName(`${setting}.json`);
    for (const name of names) {
      check(`${name} (${points}, ${scope})`, () => {
        const r = module.sweep(readFileSync(path.join(drawings, name)), points, scope);
        const want = cli.get(name);
        assert.ok(want?.ok, 'dotsweep-cli wrote no result');
        assert.ok(r.ok, `the module failed: ${r.reason}`);
        assert.ok(readFileSync(path.join(expected, setting, name)).equals(r.bytes),
                  'bytes differ from dotsweep-cli\'s');
        assert.deepEqual(r.removed, {
          temporary: want.removed.temporary,
          real: want.removed.real,
          topLevel: want.removed.top_level,
          inBlocks: want.removed.in_blocks,
        });
        assert.equal(r.version, want.version);
        assert.equal(r.textForm, info.get(name).text_form);
        assert.deepEqual([...filesLeft('/drawing'), ...filesLeft('/tmp')], [],
                         'files left behind');
        identical++;
      });
    }
  }
}

const reasons = byName('broken.json');
for (const name of jww(broken)) {
  check(`broken ${name}`, () => {
    const r = module.sweep(readFileSync(path.join(broken, name)), 'all', 'all');
    assert.equal(r.ok, false);
    assert.ok(reasons.get(name)?.error, 'dotsweep-cli gave no reason');
    assert.equal(r.reason, reasons.get(name).error);
    assert.match(r.reasonJapanese, /[ぁ-んァ-ン一-龯]/, 'no Japanese reason');
    assert.deepEqual([...filesLeft('/drawing'), ...filesLeft('/tmp')], [],
                     'files left behind');
  });
}
check('the preview of a drawing and of its result', () => {
  const source = readFileSync(path.join(drawings, names[0]));
  for (const [bytes, points, marked] of [[source, 'all', true],
                                         [module.sweep(source, 'all', 'all').bytes, 'none', false]]) {
    const r = module.preview(bytes, points, 'all');
    assert.ok(r.ok, r.reason);
    assert.match(r.svg, /^<\?xml[^]*<g class="drawing">[^]*<\/svg>\n$/);
    if (!marked) assert.doesNotMatch(r.svg, /class="removed/);
  }
  assert.deepEqual([...filesLeft('/drawing'), ...filesLeft('/tmp')], [], 'files left behind');
  const bad = module.preview(new TextEncoder().encode('no drawing'), 'all', 'all');
  assert.equal(bad.ok, false);
  assert.equal(bad.reasonJapanese, 'Jw_cadの図面（JWW）ではありません');
});
check('a drawing over the bound', () => {
  const bound = module.maxDrawingBytes;
  module.maxDrawingBytes = 10;
  try {
    const r = module.sweep(new Uint8Array(11), 'all', 'all');
    assert.equal(r.ok, false);
    assert.match(r.reasonJapanese, /図面が大きすぎます/);
  } finally {
    module.maxDrawingBytes = bound;
  }
});
check('an unknown choice', () => {
  const r = module.sweep(new Uint8Array(0), 'some', 'all');
  assert.equal(r.ok, false);
  assert.match(r.reason, /unknown choice/);
});

if (failures.length) {
  console.error(failures.join('\n'));
  process.exit(1);
}
console.log(`sweep_corpus: ${names.length} drawings x 4 settings byte-identical (${identical}), ` +
            `${jww(broken).length} broken drawings refused with the CLI's reasons`);
