// CPU each front-end takes for the same stretch of the saver's animation, with the headless
// run as the floor, and the page's against vornapc's own window. Figures, never checks.
//
//   node bench/frontends_cpu.mjs [--build DIR] [--base DIR] [--page DIR] [--base-page DIR]
//                                [--seconds N] [--runs N] [--only native|page]
//
// Every native run pins the BIOS time of day (--pin-ticks), so the saver draws the same
// scenes every run, under either clock.
// Virtual clock: `A:\VORNA` speed 6 for 600 s of machine time (the same 42,000 frames every
// run), whole runs less a run of no animation (start-up and boot), headless and in a window.
// Under the virtual clock nothing sleeps, so the difference of the two is the window's own
// work for those frames (scaling, sending, its event looks), printed a frame; the ratio of the
// whole runs would only say how little the machine itself costs, and is not printed.
// Real clock: CPU seconds a second over N seconds (default 10) of `A:\VORNA` and of the idle
// prompt, vornapc headless and in a window of an Xvfb (1280 x 1024), vornatubes in its root
// window, the page's renderer and GPU processes in headless Chromium (a 960 x 760 viewport),
// with the page's waits and draws a second and its main thread's busy time (DevTools'
// TaskDuration), and the floor: a bare page of a canvas as large putting one 64 x 64 box at
// the same rate (what Chromium's frames cost alone). --base-page measures another build of
// the page too, run by run in turn with --page's. Both native runs of `A:\VORNA` replay the same
// frames at the real pace, so the ratio window / headless printed is the one the goal is
// about: what a user's top shows for the window over what it shows headless, sleeps and
// wake-ups included. Native CPU is read from the scheduler (/proc/PID/task/*/schedstat, in
// nanoseconds); the page's from /proc/PID/stat, in clock ticks (10 ms: a figure below a tick
// over the stretch reads 0). Each figure is the median of --runs (default 3). --base names a
// second build (the one before a change): its native rows are measured in turn with this
// one's, run for run, and printed beside them. Needs Xvfb, Chromium (CHROMIUM names another)
// and, for the page, web/node_modules (web/setup.sh test).
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
// Loaded for the page's rows only: the native ones need no web/node_modules.
const puppeteer = () => createRequire(path.join(root, "web", "package.json"))("puppeteer-core");

const args = process.argv.slice(2);
function option(name, fallback) {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
}
const build = path.resolve(option("--build", "build"));
const base = option("--base", "") ? path.resolve(option("--base", "")) : null;
const pageDir = path.resolve(option("--page", "build-web/page"));
const basePageDir = option("--base-page", null) && path.resolve(option("--base-page", null));
const seconds = Number(option("--seconds", "10"));
const runs = Number(option("--runs", "3"));
const only = option("--only", "");  // "native" or "page": one part alone
// The builds whose native rows are measured, taking turns: the one before a change first.
const builds = base ? [{ name: "before", dir: base }, { name: "after", dir: build }]
                    : [{ name: "", dir: build }];
const vornapcOf = (dir) => path.join(dir, "host", "vornapc");
const pinTicks = ["--pin-ticks", "600000"];
const browserPath = process.env.CHROMIUM || "/usr/bin/chromium";
const ticks = Number(spawnSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).stdout) || 100;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// User and system CPU seconds of a process so far.
function cpuOf(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    return (Number(fields[11]) + Number(fields[12])) / ticks;
  } catch {
    return 0;
  }
}
// CPU seconds of all threads of a process so far, to the nanosecond.
function cpuNsOf(pid) {
  let sum = 0;
  try {
    for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
      sum += Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, "utf8").split(" ")[0]);
    }
  } catch {}
  return sum / 1e9;
}
// The processes whose parent chain reaches `pid`, with their command lines.
function descendants(pid) {
  const parents = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {}
  }
  const out = [];
  for (const [child] of parents) {
    for (let p = parents.get(child); p; p = parents.get(p)) {
      if (p === pid) {
        let cmdline = "";
        try {
          cmdline = fs.readFileSync(`/proc/${child}/cmdline`, "utf8");
        } catch {}
        out.push({ pid: child, cmdline });
        break;
      }
    }
  }
  return out;
}

// --- Xvfb for vornapc's window.
function startXvfb() {
  const server = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten",
                                "tcp"], { stdio: ["ignore", "ignore", "ignore", "pipe"] });
  return new Promise((resolve, reject) => {
    let number = "";
    server.stdio[3].on("data", (d) => {
      number += d.toString();
      if (number.includes("\n")) resolve({ server, display: ":" + number.trim() });
    });
    server.on("exit", () => reject(new Error("Xvfb ended")));
  });
}

// A vornapc of build `dir` with its own drive C: (a new one, with its greeting); `program`
// names vornatubes instead, with its own options.
function startVornapc(dir, extra, env = {}, program = null) {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "vornapc-cpu-"));
  const args = program ? extra : ["--drive", `A=${path.join(dir, "disk")}:ro`, ...pinTicks, ...extra];
  const child = spawn(program ? path.join(dir, "host", program) : vornapcOf(dir), args,
                      { stdio: "ignore", env: { ...process.env, XDG_DATA_HOME: home, ...env } });
  child.home = home;
  return child;
}
async function stopVornapc(child) {
  const ended = new Promise((resolve) => child.on("exit", resolve));
  child.kill("SIGTERM");
  await ended;
  fs.rmSync(child.home, { recursive: true, force: true });
}

// CPU seconds a second of vornapc (and of the X server with it) over the stretch, after
// `settle` seconds.
async function nativeRealClock(dir, extra, display, xvfb, settle, program) {
  const child = startVornapc(dir, extra, display ? { DISPLAY: display } : {}, program);
  await sleep(settle * 1000);
  const c0 = cpuNsOf(child.pid), x0 = xvfb ? cpuNsOf(xvfb.pid) : 0, t0 = performance.now();
  await sleep(seconds * 1000);
  const c1 = cpuNsOf(child.pid), x1 = xvfb ? cpuNsOf(xvfb.pid) : 0, t1 = performance.now();
  await stopVornapc(child);
  const s = (t1 - t0) / 1000;
  return { cpu: (c1 - c0) / s, server: (x1 - x0) / s };
}

// CPU seconds of a whole virtual-clock run of `wait` seconds of machine time.
function nativeVirtualRun(dir, frontend, run, waitSeconds, display) {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "vornapc-cpu-"));
  const script = path.join(home, "run.vpcs");
  fs.writeFileSync(script, `wait ${waitSeconds}s\nquit\n`);
  const result = spawnSync("bash", ["-c", 'TIMEFORMAT="%U %S"; time "$@" >/dev/null 2>&1', "run",
                                     vornapcOf(dir), "--frontend", frontend, "--clock", "virtual",
                                     "--drive", `A=${path.join(dir, "disk")}:ro`, ...pinTicks,
                                     ...(run ? ["--run", run] : []),
                                     "--script", script],
                           { encoding: "utf8", env: { ...process.env, XDG_DATA_HOME: home,
                                                      ...(display ? { DISPLAY: display } : {}) } });
  fs.rmSync(home, { recursive: true, force: true });
  const [user, system] = result.stderr.trim().split(/\s+/).map(Number);
  return user + system;
}

// --- The page.
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };
// Chromium alone: a canvas as large as the page's putting one box `hz` times a second.
const floorPage = `<!DOCTYPE html><html><body style="margin:0;background:#000">
<canvas id="c" width="960" height="720"></canvas><script>
const hz = Number(new URLSearchParams(location.search).get("hz"));
const cx = document.getElementById("c").getContext("2d", { alpha: false, desynchronized: true });
const box = cx.createImageData(64, 64);
let n = 0;
const start = performance.now();
(function put() {
  box.data.fill(++n % 2 ? 170 : 0);
  cx.putImageData(box, 100 + n % 300, 100);
  setTimeout(put, Math.max(0, start + (n + 1) * 1000 / hz - performance.now()));
})();
</script></body></html>`;
// The page of --page under /, the one of --base-page under /base/, the floor at /floor.html.
function servePage() {
  const server = http.createServer(function (request, response) {
    let name = new URL(request.url, "http://page").pathname.replace(/^\/$/, "/index.html");
    if (name === "/floor.html") {
      response.writeHead(200, { "Content-Type": "text/html" });
      response.end(floorPage);
      return;
    }
    let dir = pageDir;
    if (basePageDir && name.startsWith("/base/")) {
      dir = basePageDir;
      name = name.slice(5);
    }
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir + path.sep)) {
      response.writeHead(403);
      response.end();
      return;
    }
    fs.readFile(file, function (error, data) {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
      response.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

async function waitForPrompt(page) {
  await page.waitForFunction(function () {
    if (VPC.mode !== 3 || !VPC.textPage) return false;
    const [row, column] = VPC.cursor;
    const at = (row * 80 + column - 4) * 2;
    const t = VPC.textPage;
    return column >= 4 && String.fromCharCode(t[at], t[at + 2], t[at + 4], t[at + 6]) === "C:\\>";
  }, { timeout: 60000, polling: 100 });
}
async function typeCommand(page, text) {
  for (const ch of text) {
    if (ch === ":") {
      await page.keyboard.down("ShiftLeft");
      await page.keyboard.press("Semicolon");
      await page.keyboard.up("ShiftLeft");
    } else if (ch === "\\") {
      await page.keyboard.press("Backslash");
    } else {
      await page.keyboard.down("ShiftLeft");
      await page.keyboard.press("Key" + ch);
      await page.keyboard.up("ShiftLeft");
    }
  }
  await page.keyboard.press("Enter");
}

// The page's waits, draws and frames over the stretch are counted in the page itself.
function countCalls() {
  window.counted = { waits: 0, draws: 0, rects: 0 };
  const wait = VPC.wait, draw = VPC.draw;
  VPC.wait = function (ms) {
    ++window.counted.waits;
    return wait(ms);
  };
  VPC.draw = function (...drawn) {
    ++window.counted.draws;
    // An older page put one rectangle a call: x, y, w, h in place of the list.
    window.counted.rects += typeof drawn[3] === "number" ? 1 : drawn[3].length / 4;
    return draw(...drawn);
  };
}

async function pageMeasure(browser, url, then) {
  const page = await browser.newPage();
  await page.setViewport({ width: 960, height: 760 });
  await page.goto(url);
  const floor = url.includes("floor.html");
  if (!floor) await waitForPrompt(page);
  if (then) await then(page);
  await sleep(2000);
  if (!floor) await page.evaluate(countCalls);
  const session = await page.createCDPSession();
  await session.send("Performance.enable");
  const mainBusy = async () => (await session.send("Performance.getMetrics")).metrics
      .find((m) => m.name === "TaskDuration").value;
  const b0 = await mainBusy();
  const renderers = descendants(browser.process().pid)
      .filter((p) => /--type=(renderer|gpu-process)/.test(p.cmdline));
  const sum = (type) => renderers.filter((p) => !type || p.cmdline.includes("--type=" + type))
      .reduce((s, p) => s + cpuOf(p.pid), 0);
  const c0 = sum(), g0 = sum("gpu-process"), t0 = performance.now();
  await sleep(seconds * 1000);
  const c1 = sum(), g1 = sum("gpu-process"), t1 = performance.now();
  const b1 = await mainBusy();
  const counted = floor ? { waits: 0, draws: 0, rects: 0 } : await page.evaluate(() => window.counted);
  await page.close();
  const s = (t1 - t0) / 1000;
  return { cpu: (c1 - c0) / s, gpu: (g1 - g0) / s, main: (b1 - b0) / s, waits: counted.waits / s,
           draws: counted.draws / s, rects: counted.draws ? counted.rects / counted.draws : 0 };
}

function row(name, values, unit, note = "") {
  const m = median(values);
  console.log(`${name.padEnd(44)} ${m.toFixed(4).padStart(8)} ${unit} ${note}`);
  return m;
}
const ratio = (a, b) => (b > 0 ? "x" + (a / b).toFixed(2) : "(no CPU measured below)");
const label = (b, name) => (b.name ? `${b.name}: ${name}` : name);

// CPU seconds a second, by row name.
const real = {};

async function virtualClockTable(display) {
  console.log("--- virtual clock: A:\\VORNA for 600 s of machine time (42,000 frames), less " +
              "the same run without it");
  const values = {};
  for (let r = 0; r < runs; ++r) {
    for (const b of builds) {
      for (const frontend of ["headless", "window"]) {
        const key = label(b, frontend);
        (values[key] ??= []).push(nativeVirtualRun(b.dir, frontend, "A:\\VORNA", 602, display) -
                                  nativeVirtualRun(b.dir, frontend, null, 2, display));
      }
    }
  }
  for (const b of builds) {
    const headless = row(label(b, "headless: CPU s for the 600 s"), values[label(b, "headless")], "s");
    const window = row(label(b, "window: CPU s for the 600 s"), values[label(b, "window")], "s");
    console.log(`${label(b, "the window's own work a frame").padEnd(44)} ` +
                `${((window - headless) / 42000 * 1e6).toFixed(1).padStart(8)} us`);
  }
}

async function nativeRealClockTable(display, xvfb) {
  console.log("--- real clock: CPU s per s (the same frames at the real pace)");
  const rows = [
    ["headless, A:\\VORNA", ["--frontend", "headless", "--clock", "real", "--run", "A:\\VORNA"], false],
    ["window, A:\\VORNA", ["--frontend", "window", "--run", "A:\\VORNA"], true],
    ["window, idle prompt", ["--frontend", "window"], true],
    ["vornatubes -root, speed 6", ["-root", "-speed", "6", "-seed", "600000"], true, "vornatubes"],
  ];
  for (const [name, extra, withX, program] of rows) {
    const cpu = {}, xs = {};
    for (let r = 0; r < runs; ++r) {
      for (const b of builds) {
        const m = await nativeRealClock(b.dir, extra, withX ? display : null, withX ? xvfb : null,
                                        3, program);
        (cpu[b.name] ??= []).push(m.cpu);
        (xs[b.name] ??= []).push(m.server);
      }
    }
    for (const b of builds) {
      real[label(b, name)] = row(label(b, name), cpu[b.name], "CPU-s/s",
                                 withX ? `(+Xvfb ${median(xs[b.name]).toFixed(4)})` : "");
    }
  }
  for (const b of builds) {
    console.log(label(b, "window / headless, A:\\VORNA: ") +
                ratio(real[label(b, "window, A:\\VORNA")], real[label(b, "headless, A:\\VORNA")]));
  }
}

async function pageTable() {
  if (!fs.existsSync(path.join(pageDir, "vornapc.wasm"))) {
    console.log(`no page in ${pageDir}: the page's rows are left out`);
    return;
  }
  const served = await servePage();
  const origin = `http://127.0.0.1:${served.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "vornapc-cpu-profile-"));
  const browser = await puppeteer().launch({
    executablePath: browserPath, headless: true, userDataDir: profile,
    args: ["--disable-dev-shm-usage",
           ...(process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [])],
  });
  try {
    // Each run measures every build in turn, so that the machine's load falls on all alike.
    const pages = basePageDir ? [["base ", origin + "base/index.html"], ["", origin + "index.html"]]
                              : [["", origin + "index.html"]];
    const measure = async (name, then) => {
      const m = pages.map(() => ({ cpu: [], gpu: [], main: [], waits: [], draws: [], rects: [] }));
      for (let r = 0; r < runs; ++r) {
        for (let b = 0; b < pages.length; ++b) {
          const one = await pageMeasure(browser, pages[b][1], then);
          for (const key of Object.keys(m[b])) m[b][key].push(one[key]);
        }
      }
      pages.forEach(([prefix], b) => {
        real[prefix + name] = row(prefix + name, m[b].cpu, "CPU-s/s",
                                  `(GPU ${median(m[b].gpu).toFixed(4)}, main thread ` +
                                  `${median(m[b].main).toFixed(4)}; ` +
                                  `${median(m[b].waits).toFixed(1)} waits/s, ` +
                                  `${median(m[b].draws).toFixed(1)} draws/s, ` +
                                  `${median(m[b].rects).toFixed(1)} rectangles a draw)`);
      });
    };
    const measureFloor = async (name, hz) => {
      const m = { cpu: [], gpu: [] };
      for (let r = 0; r < runs; ++r) {
        const one = await pageMeasure(browser, `${origin}floor.html?hz=${hz}`, null);
        m.cpu.push(one.cpu);
        m.gpu.push(one.gpu);
      }
      real[name] = row(name, m.cpu, "CPU-s/s", `(GPU ${median(m.gpu).toFixed(4)})`);
    };
    const idle = "page, idle prompt (renderer + GPU)";
    const tubes = "page, A:\\VORNA (renderer + GPU)";
    await measure(idle, null);
    await measureFloor("floor: a bare canvas, 8.75 puts/s", 8.75);
    await measure(tubes, (p) => typeCommand(p, "A:\\VORNA"));
    await measureFloor("floor: a bare canvas, 70 puts/s", 70);
    // Against the window of --build (the one after a change).
    const window = label(builds[builds.length - 1], "window, ");
    if (window + "idle prompt" in real) {
      for (const [prefix] of pages) {
        console.log(`${prefix}page / window, idle prompt: ` +
                    ratio(real[prefix + idle], real[window + "idle prompt"]) + " (goal x5)");
        console.log(`${prefix}page / window, A:\\VORNA: ` +
                    ratio(real[prefix + tubes], real[window + "A:\\VORNA"]) + " (goal x2)");
      }
      console.log("floor / window: idle " +
                  ratio(real["floor: a bare canvas, 8.75 puts/s"], real[window + "idle prompt"]) +
                  ", tubes " + ratio(real["floor: a bare canvas, 70 puts/s"],
                                     real[window + "A:\\VORNA"]));
    }
  } finally {
    await browser.close();
    served.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

const { server: xvfb, display } = await startXvfb();
try {
  console.log(`vornapc ${builds.map((b) => vornapcOf(b.dir)).join(" and ")}, page ${pageDir}, ` +
              `${seconds} s a figure, median of ${runs}`);
  if (only !== "page") {
    await virtualClockTable(display);
    await nativeRealClockTable(display, xvfb);
  }
  if (only !== "native") await pageTable();
} finally {
  xvfb.kill();
}
