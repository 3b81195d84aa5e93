// The page's module under Node, for scripts/bench:
//   node --no-experimental-fetch web_sweep.mjs MODULE.js ROUNDS DRAWING...
// Sweeps the drawings (real and temporary points, the whole drawing), all of them once a
// round through the page's own way in (sweep), their bytes already in memory as the page
// holds them, and prints the medians of the
// rounds' wall time (ns) and CPU time (µs), and the process's peak memory (kB).
import {readFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';

const [modulePath, rounds, ...files] = process.argv.slice(2);
const module = await createRequire(import.meta.url)(path.resolve(modulePath))();
const drawings = files.map((f) => readFileSync(f));
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const walls = [], cpus = [];
for (let round = -1; round < Number(rounds); ++round) {  // round -1 warms up
  const t0 = process.hrtime.bigint(), c0 = process.cpuUsage();
  for (const bytes of drawings) {
    const r = module.sweep(bytes, 'all', 'all');
    if (!r.ok) throw new Error(`the module failed: ${r.reason}`);
  }
  const c = process.cpuUsage(c0);
  if (round < 0) continue;
  walls.push(Number(process.hrtime.bigint() - t0));
  cpus.push(c.user + c.system);
}
console.log(Math.round(median(walls)), Math.round(median(cpus)), process.resourceUsage().maxRSS);
