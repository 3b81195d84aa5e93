// Writes the page's worker as one script the page can load from disk (a worker cannot be
// started from a file: URL): the given files' code joined, as a string in
// window.DotsweepWorkerSource, which the page turns into a blob: URL.
//   node make-worker-source.mjs OUT.js MODULE.js WORKER.js
import {readFileSync, writeFileSync} from 'node:fs';

const [out, ...parts] = process.argv.slice(2);
const code = parts.map((p) => readFileSync(p, 'utf8')).join('\n');
writeFileSync(out, '// Made by make-worker-source.mjs from the module and worker.js.\n' +
                       `window.DotsweepWorkerSource = ${JSON.stringify(code)};\n`);
