// The vornapc page in the system's Chromium (headless, driven over its DevTools protocol by
// puppeteer-core): it boots to C:\>, the demo's notice is the picture a headless vornapc snaps
// of the same run, the screenshot button gives that picture, drive C: keeps what DOS wrote
// over a reload and links in the page's file system lead nowhere outside it, the resident
// saver's tubes come after a minute of idle and a key brings the prompt back byte for byte,
// Reboot starts the machine anew, INSTALL puts the saver onto C:, "Reset C:" empties the
// drive, the default look is an opaque 4:3 picture, Alt+Enter is full screen and EXIT the end.
//
//   node web/test/page_test.mjs --page build-web/page --vornapc build/host/vornapc
//        [--shots DIR] [--measure]
//
// --shots saves pictures of the page; --measure also loads the page under the real clock and
// prints the time to the first prompt and the CPU an idle tab takes (figures, never checks).
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

const args = process.argv.slice(2);
function option(name, fallback) {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
}
const pageDir = path.resolve(option("--page", "build-web/page"));
const vornapc = path.resolve(option("--vornapc", "build/host/vornapc"));
const shots = option("--shots", null);
const measure = args.includes("--measure");
const browserPath = process.env.CHROMIUM || "/usr/bin/chromium";
// Virtual time: host seconds for what the machine does in a minute; generous on a slow host.
const kStepTimeout = 60000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const failures = [];
function check(condition, what) {
  if (!condition) {
    failures.push(what);
    console.log("FAIL " + what);
  } else {
    console.log("ok   " + what);
  }
}

// --- A static server for the page, as any would serve it.
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };
const server = http.createServer(function (request, response) {
  const name = new URL(request.url, "http://page").pathname.replace(/^\/$/, "/index.html");
  const file = path.join(pageDir, path.normalize(name));
  if (!file.startsWith(pageDir + path.sep)) {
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
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const base = `http://127.0.0.1:${server.address().port}/`;

// --- What a headless vornapc snaps of the same run, from a new default drive C: (with its
// greeting, as the page's new one).
function headlessSnap(scriptLines) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "vornapc-web-test-"));
  const script = path.join(dir, "run.vpcs");
  fs.writeFileSync(script, scriptLines.join("\n") + "\nsnap " + path.join(dir, "snap.png") +
                   "\nquit\n");
  const run = spawnSync(vornapc, ["--frontend", "headless", "--clock", "virtual", "--script",
                                  script],
                        { encoding: "utf8", env: { ...process.env, XDG_DATA_HOME: dir } });
  if (run.status !== 0) throw new Error("headless vornapc failed: " + run.stderr);
  const png = fs.readFileSync(path.join(dir, "snap.png"));
  fs.rmSync(dir, { recursive: true, force: true });
  return png;
}

// --- Keys as a US keyboard types them.
const shifted = { ":": "Semicolon", "_": "Minus", "+": "Equal", "?": "Slash", "*": "Digit8",
                  ">": "Period" };
const plainKeys = { "\\": "Backslash", " ": "Space", ".": "Period", "-": "Minus", ";": "Semicolon",
                    "/": "Slash", "=": "Equal" };
async function typeText(page, text) {
  for (const ch of text) {
    let code, shift = false;
    if (/[a-z]/.test(ch)) code = "Key" + ch.toUpperCase();
    else if (/[A-Z]/.test(ch)) { code = "Key" + ch; shift = true; }
    else if (/[0-9]/.test(ch)) code = "Digit" + ch;
    else if (shifted[ch]) { code = shifted[ch]; shift = true; }
    else if (plainKeys[ch]) code = plainKeys[ch];
    else throw new Error("no key for " + JSON.stringify(ch));
    if (shift) await page.keyboard.down("ShiftLeft");
    await page.keyboard.press(code);
    if (shift) await page.keyboard.up("ShiftLeft");
  }
}
async function command(page, text) {
  await typeText(page, text);
  await page.keyboard.press("Enter");
}

// The text page as the machine last showed it: 25 lines of 80 characters (cp866 below 80h).
async function screenText(page) {
  return page.evaluate(function () {
    if (!VPC.textPage) return "";
    let out = "";
    for (let i = 0; i < VPC.textPage.length; i += 2) {
      const c = VPC.textPage[i];
      out += c >= 32 && c < 127 ? String.fromCharCode(c) : " ";
      if ((i / 2) % 80 === 79) out += "\n";
    }
    return out;
  });
}
// Whether `test` (run in the page) comes true within a step's time.
async function waitFor(page, test, arg) {
  try {
    await page.waitForFunction(test, { timeout: kStepTimeout, polling: 50 }, arg);
    return true;
  } catch (e) {
    if (e.name === "TimeoutError") return false;
    throw e;
  }
}
// Whether the shell comes to show its prompt with the cursor right after it.
async function waitForPrompt(page, drive = "C") {
  return waitFor(page, function (drive) {
    if (VPC.mode !== 3 || !VPC.textPage) return false;
    const [row, column] = VPC.cursor;
    const at = (row * 80 + column - 4) * 2;
    const t = VPC.textPage;
    return column >= 4 && String.fromCharCode(t[at], t[at + 2], t[at + 4], t[at + 6]) ===
           drive + ":\\>";
  }, drive);
}
// Fails the run at once: what follows cannot be checked without it.
function need(condition, what) {
  if (!condition) throw new Error(what);
}

// Pixels of the picture on the canvas (or of the PNG `shownPng`) against a PNG, both decoded
// by the browser: the number of pixels that differ, or -1 when the sizes differ.
async function differingPixels(page, png, shownPng = null) {
  return page.evaluate(async function (base64, shownBase64) {
    async function decode(b64) {
      const blob = await (await fetch("data:image/png;base64," + b64)).blob();
      const bitmap = await createImageBitmap(blob);
      const c = document.createElement("canvas");
      c.width = bitmap.width;
      c.height = bitmap.height;
      const cx = c.getContext("2d");
      cx.drawImage(bitmap, 0, 0);
      return { width: c.width, height: c.height, rgba: cx.getImageData(0, 0, c.width, c.height).data };
    }
    const shown = shownBase64 ? await decode(shownBase64) : VPC.picture();
    if (!shown) return -1;
    const want = await decode(base64);
    if (want.width !== shown.width || want.height !== shown.height) return -1;
    let differ = 0;
    for (let i = 0; i < want.rgba.length; i += 4) {
      if (want.rgba[i] !== shown.rgba[i] || want.rgba[i + 1] !== shown.rgba[i + 1] ||
          want.rgba[i + 2] !== shown.rgba[i + 2]) ++differ;
    }
    return differ;
  }, png.toString("base64"), shownPng ? shownPng.toString("base64") : null);
}
async function waitForPicture(page, png) {
  const until = Date.now() + kStepTimeout;
  let differ = -1;
  while (Date.now() < until) {
    differ = await differingPixels(page, png);
    if (differ === 0) return 0;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return differ;
}

async function shot(page, name) {
  if (!shots) return;
  fs.mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: path.join(shots, name) });
}

async function openPage(browser, query) {
  const page = await browser.newPage();
  await page.setViewport({ width: 960, height: 760 });
  page.on("pageerror", (e) => console.log("page error: " + e.message));
  page.on("dialog", (d) => d.accept());
  await page.goto(base + "index.html" + query);
  return page;
}

// Whether the cursor blinks at an idle prompt: the picture changes in the cursor's cell alone
// (and the pixel beside it that the 4:3 look's smooth step blends with it), on and off again,
// while the machine sleeps (the page blinks it then).
async function cursorBlinks(page) {
  return page.evaluate(async function () {
    const [row, column] = VPC.cursor;
    let last = VPC.picture(), changes = 0, inCell = 0, outside = 0;
    const until = performance.now() + 3000;
    while (changes < 3 && performance.now() < until) {
      await new Promise((resolve) => setTimeout(resolve, 15));
      const now = VPC.picture();
      let differs = false;
      for (let i = 0; i < now.rgba.length; i += 4) {
        if (now.rgba[i] === last.rgba[i] && now.rgba[i + 1] === last.rgba[i + 1] &&
            now.rgba[i + 2] === last.rgba[i + 2]) continue;
        differs = true;
        const x = (i / 4) % now.width, y = Math.floor(i / 4 / now.width);
        if (x >= column * 9 - 1 && x <= column * 9 + 9 && y >= row * 16 - 1 && y <= row * 16 + 16) {
          ++inCell;
        } else {
          ++outside;
        }
      }
      if (differs) ++changes;
      last = now;
    }
    let lit = 0;
    for (let i = 0; i < last.rgba.length; i += 4) if (last.rgba[i] > 128) ++lit;
    return { changes, inCell, outside, lit };
  });
}

// Share of one core the page's renderer spent over `ms`: a figure, never a check.
async function busy(page, ms) {
  const session = await page.createCDPSession();
  await session.send("Performance.enable");
  const task = async () =>
    (await session.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
  const b0 = await task(), t0 = performance.now();
  await sleep(ms);
  const b1 = await task(), t1 = performance.now();
  return (100 * (b1 - b0) * 1000 / (t1 - t0)).toFixed(2) + " % of one core";
}

// Figures for the notes, printed and never checked: times depend on the machine.
async function measureFigures(browser) {
  const real = await openPage(browser, "");
  need(await waitForPrompt(real), "the page boots to C:\\> under the real clock");
  const [ready, prompt] = await real.evaluate(() => [VPC.runningAt, VPC.firstPromptAt]);
  console.log(`figure: first prompt ${prompt.toFixed(0)} ms after navigation (the wasm ready ` +
              `after ${ready.toFixed(0)} ms, then the machine's boot at its real pace)`);
  console.log(`figure: isolated for SharedArrayBuffer: ${await real.evaluate(() => self.crossOriginIsolated)}`);
  console.log(`figure: idle tab at the prompt: ${await busy(real, 5000)}`);
  await command(real, "A:\\VORNA");  // no delay: the tubes at once, in the foreground
  await sleep(1000);
  console.log(`figure: tab showing the tubes: ${await busy(real, 5000)}`);
  const other = await browser.newPage();
  await other.bringToFront();
  await sleep(1000);
  console.log(`figure: hidden: ${await real.evaluate(() => document.hidden)}; hidden tab with the tubes: ${await busy(real, 5000)}`);
  await other.close();
  await real.close();

  const t0 = performance.now();
  const snap = headlessSnap(["idle", 'type "A:\\DEMO"', "key Enter", "idle"]);
  const native = performance.now() - t0;
  const page = await openPage(browser, "?clock=virtual&pixels=square");
  need(await waitForPrompt(page), "the page boots to C:\\>");
  const t1 = performance.now();
  await command(page, "A:\\DEMO");
  await waitForPicture(page, snap);
  console.log(`figure: A:\\DEMO to its notice under the virtual clock: page ${(performance.now() - t1).toFixed(0)} ms, headless vornapc (whole run) ${native.toFixed(0)} ms`);
  await page.close();
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), "vornapc-web-profile-"));
const browser = await puppeteer.launch({
  executablePath: browserPath,
  headless: true,
  userDataDir: profile,
  // Root (CI) runs Chromium without its sandbox; a container's small /dev/shm is not used.
  args: ["--disable-dev-shm-usage",
         ...(process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [])],
});
try {
  // Made first: the page's clock stands still at the prompt only for the first seconds.
  const demoSnap = headlessSnap(["idle", 'type "A:\\DEMO"', "key Enter", "idle"]);
  // Square pixels: each picture pixel is a whole block of canvas pixels, so the picture can
  // be read back exactly.
  const page = await openPage(browser, "?clock=virtual&pixels=square");
  need(await waitForPrompt(page), "the page boots to C:\\>");
  const first = await screenText(page);
  check(first.includes("Welcome to a small PC"), "boots to C:\\> with the greeting of a new drive C:");
  await shot(page, "prompt.png");

  await command(page, "A:\\DEMO");
  const demoDiffer = await waitForPicture(page, demoSnap);
  check(demoDiffer === 0, `A:\\DEMO's notice is the headless snap (${demoDiffer} pixels differ)`);
  await shot(page, "demo-notice.png");

  await page.click("#screenshot");
  need(await waitFor(page, () => !!VPC.lastScreenshot), "the screenshot button offers a file");
  const screenshot = Buffer.from(await page.evaluate(() => Array.from(VPC.lastScreenshot)));
  const screenshotDiffer = await differingPixels(page, demoSnap, screenshot);
  check(screenshotDiffer === 0,
        `the screenshot button gives snap's picture (${screenshotDiffer} pixels differ)`);

  await page.keyboard.press("Space");
  need(await waitForPrompt(page), "a key ends the demo at the prompt");

  // The setup runs in the page as in the window: its menus come, Esc leaves them.
  await command(page, "A:\\SETVORNA");
  const menus = await waitFor(page, () => VPC.mode === 0x13);
  await sleep(500);
  await page.keyboard.press("Space");  // the banner ends at a key
  await sleep(500);
  await shot(page, "setvorna.png");
  await page.keyboard.press("Escape");
  check(menus && await waitForPrompt(page), "SETVORNA shows its menus and Esc leaves them at the prompt");

  await command(page, "MD KEEPME");
  need(await waitForPrompt(page), "MD KEEPME ends at the prompt");
  check(await waitFor(page, () => VPC.saved && !VPC.syncing), "drive C: is saved after a write");
  await page.reload();
  need(await waitForPrompt(page), "the page boots again after a reload");
  await command(page, "DIR");
  need(await waitForPrompt(page), "DIR ends at the prompt");
  check((await screenText(page)).includes("KEEPME"), "a directory made on C: is there after a reload");

  // Links in the page's file system that lead out of drive C: are invisible to DOS, and ".."
  // stops at the drive's root, as on a host directory.
  await page.evaluate(function () {
    FS.writeFile("/outside.txt", "SECRET OUTSIDE C:");
    FS.mkdir("/outside");
    FS.writeFile("/outside/inside.txt", "SECRET BEHIND A LINK");
    FS.symlink("/outside.txt", "/idb/c/LEAK.TXT");
    FS.symlink("/outside", "/idb/c/OUT");
  });
  await command(page, "CLS");
  for (const line of ["TYPE LEAK.TXT", "TYPE OUT\\INSIDE.TXT", "TYPE \\..\\..\\OUTSIDE.TXT",
                      "CD OUT", "DIR"]) {
    await command(page, line);
    need(await waitForPrompt(page), line + " ends at the prompt");
  }
  const confined = await screenText(page);
  check(!confined.includes("SECRET") && !/LEAK|OUT  /.test(confined.split("DIR")[1] || "") &&
        confined.includes("KEEPME"),
        "links leading out of C: and \"..\" past its root reach nothing outside the drive");
  await page.evaluate(function () {
    FS.unlink("/idb/c/LEAK.TXT");
    FS.unlink("/idb/c/OUT");
  });
  await command(page, "CLS");
  need(await waitForPrompt(page), "CLS ends at the prompt");

  // The saver's minute passes once no key has come for a few seconds.
  await command(page, "A:\\VORNA 1");
  need(await waitForPrompt(page), "A:\\VORNA 1 ends at the prompt");
  const before = await page.evaluate(() => ({ text: Array.from(VPC.textPage), cursor: VPC.cursor }));
  const tubes = await waitFor(page, () => VPC.mode === 0x13);
  check(tubes, "a minute of idle after A:\\VORNA 1 brings the tubes");
  if (tubes) {
    await new Promise((resolve) => setTimeout(resolve, 300));
    await shot(page, "tubes.png");
    await page.keyboard.press("KeyX");  // the saver takes it: it never reaches the prompt
    const back = await waitForPrompt(page);
    const after = await page.evaluate(() => ({ text: Array.from(VPC.textPage), cursor: VPC.cursor }));
    check(back && JSON.stringify(after) === JSON.stringify(before),
          "a key gives the prompt back byte for byte, the cursor where it was");
  }

  // Reboot starts the machine again: AUTOEXEC.BAT greets, and the saver is no longer loaded.
  await command(page, "CLS");
  need(await waitForPrompt(page), "CLS ends at the prompt");
  await page.click("#reboot");
  const rebooted = await waitFor(page, function () {
    return VPC.textPage && String.fromCharCode(...VPC.textPage.filter((_, i) => i % 2 === 0))
      .includes("Welcome to a small PC");
  });
  check(rebooted && await waitForPrompt(page), "Reboot starts the machine again from AUTOEXEC.BAT");
  await command(page, "A:\\VORNA 1");
  need(await waitForPrompt(page), "A:\\VORNA 1 ends at the prompt");
  check(!(await screenText(page)).includes("already"), "after Reboot the saver loads anew");

  // The installer in the page, as in the window: onto C:, the start line into AUTOEXEC.BAT,
  // its reboot; after a reload the saver loads from C:\VORNA. Its banner waits half a minute
  // (virtual: a few host seconds once no key comes); each dialog takes Enter.
  await page.click("#reboot");
  need(await waitForPrompt(page), "the page boots again after Reboot");
  await command(page, "A:\\INSTALL");
  need(await waitFor(page, () => VPC.mode === 0x13), "INSTALL shows its banner");
  await sleep(4500);
  for (let i = 0; i < 5; ++i) {
    await page.keyboard.press("Enter");
    await sleep(800);
  }
  const installed = await waitFor(page, function () {
    return VPC.mode === 3 && VPC.textPage &&
      String.fromCharCode(...VPC.textPage.filter((_, i) => i % 2 === 0)).includes("ScreenSaver loaded.");
  });
  check(installed, "INSTALL puts the saver onto C: and reboots with it");
  // The old AUTOEXEC.BAT was renamed, never written over (a rename that keeps an existing
  // name, which the page's file system has no call for).
  const kept = await page.evaluate(function () {
    try {
      return FS.readFile("/idb/c/AUTOEXEC.OLD", { encoding: "utf8" });
    } catch (e) {
      return "";
    }
  });
  check(kept.includes("Welcome to a small PC"), "the installer's rename keeps the old AUTOEXEC.BAT as AUTOEXEC.OLD");
  await page.waitForFunction(() => VPC.saved && !VPC.syncing, { timeout: kStepTimeout });
  await page.reload();
  need(await waitForPrompt(page), "the page boots again after a reload");
  const boot = await screenText(page);
  check(boot.includes("C:\\VORNA\\VORNA 2") && boot.includes("ScreenSaver loaded."),
        "after a reload the installed saver loads from C:");

  // Listening before the click: the reload may come before the click's promise resolves.
  await Promise.all([page.waitForNavigation({ timeout: kStepTimeout }), page.click("#reset")]);
  need(await waitForPrompt(page), "the page boots again after Reset C:");
  const fresh = await screenText(page);
  await command(page, "DIR");
  need(await waitForPrompt(page), "DIR ends at the prompt");
  check(fresh.includes("Welcome to a small PC") && !(await screenText(page)).includes("KEEPME"),
        "Reset C: gives a new drive C:");
  await page.close();

  // Under the page's default real clock, what DOS writes onto C: comes back byte for byte
  // after a reload: files made by ECHO, by COPY (0, 1, 4,096 and 300,000 bytes) and by
  // INSTALL, whose saver then loads at the next boot.
  const real = await openPage(browser, "");
  need(await waitForPrompt(real), "the page boots to C:\\> under the real clock");
  for (const [width, height, when] of [[960, 760, "at the idle prompt"],
                                       [800, 640, "after the page is made smaller"]]) {
    await real.setViewport({ width, height });
    await sleep(300);
    const blinking = await cursorBlinks(real);
    check(blinking.changes >= 3 && blinking.inCell > 0 && blinking.outside === 0 && blinking.lit > 1000,
          `the cursor blinks ${when} and nothing else changes (${blinking.changes} changes, ` +
          `${blinking.inCell} pixels in the cursor's cell, ${blinking.outside} outside, ` +
          `${blinking.lit} lit)`);
  }
  await real.setViewport({ width: 960, height: 760 });
  const sources = {};
  for (const [name, size] of [["Z0.BIN", 0], ["O1.BIN", 1], ["K4.BIN", 4096], ["B300.BIN", 300000]]) {
    const bytes = Buffer.alloc(size);
    for (let i = 0, x = size + 1; i < size; ++i) {
      x = (x * 1103515245 + 12345) >>> 0;
      bytes[i] = x >>> 24;
    }
    sources[name] = bytes.toString("base64");
  }
  await real.evaluate(function (sources) {
    FS.mkdir("/idb/c/SRC");
    for (const [name, b64] of Object.entries(sources)) {
      FS.writeFile("/idb/c/SRC/" + name, Uint8Array.from(atob(b64), (c) => c.charCodeAt(0)));
    }
  }, sources);
  for (const line of ["ECHO hello > C:\\E.TXT", "MD C:\\DST", "COPY C:\\SRC\\*.* C:\\DST",
                      "COPY A:\\GO.BAT C:\\G.BAT", "MD C:\\T", "COPY A:\\*.* C:\\T"]) {
    await command(real, line);
    need(await waitForPrompt(real), line + " ends at the prompt");
  }
  // Pause holds the machine (and costs the tab next to nothing) until the next key.
  await real.keyboard.press("Pause");
  await sleep(500);
  console.log(`figure: tab paused with the Pause key: ${await busy(real, 3000)}`);
  await real.keyboard.press("Enter");  // ends the pause and is not kept
  await command(real, "ECHO RESUMED");
  need(await waitForPrompt(real), "ECHO RESUMED ends at the prompt");
  const resumed = await screenText(real);
  const ended = /C:\\>ECHO RESUMED *\nRESUMED/.test(resumed) && !/C:\\> *\nC:\\>ECHO/.test(resumed);
  check(ended, "a key ends a pause under the real clock and is not kept" + (ended ? "" : "\n" + resumed));
  await command(real, "A:\\INSTALL");
  need(await waitFor(real, () => VPC.mode === 0x13), "INSTALL shows its banner under the real clock");
  // Enter ends the banner, takes drive C:, says yes to the start line and to the reboot.
  const installedAt = Date.now() + kStepTimeout;
  let installedReal = false;
  while (!installedReal && Date.now() < installedAt) {
    await real.keyboard.press("Enter");
    await sleep(700);
    installedReal = (await screenText(real)).includes("ScreenSaver loaded.");
  }
  check(installedReal, "INSTALL under the real clock reboots with the saver");
  need(await waitForPrompt(real), "the prompt after INSTALL's reboot");
  // Every file on C: and on A:, as the page's file system holds it.
  const filesUnder = (root) => real.evaluate(function (root) {
    const out = {};
    (function walk(dir) {
      for (const name of FS.readdir(dir)) {
        if (name === "." || name === "..") continue;
        const p = dir + "/" + name;
        if (FS.isDir(FS.stat(p).mode)) {
          walk(p);
        } else {
          let s = "";
          for (const b of FS.readFile(p)) s += String.fromCharCode(b);
          out[p.slice(root.length + 1)] = btoa(s);
        }
      }
    })(root);
    return out;
  }, root);
  const written = await filesUnder("/idb/c");
  check(await waitFor(real, () => VPC.saved && !VPC.syncing), "drive C: is saved under the real clock");
  await real.reload();
  need(await waitForPrompt(real), "the page boots again after a reload under the real clock");
  const boot2 = await screenText(real);
  check(boot2.includes("C:\\VORNA\\VORNA 2") && boot2.includes("ScreenSaver loaded."),
        "after a reload under the real clock the installed saver loads from C:");
  const kept2 = await filesUnder("/idb/c");
  const a = await filesUnder("/a");
  const want = {
    "E.TXT": Buffer.from("hello \r\n").toString("base64"),
    "G.BAT": a["GO.BAT"],
  };
  for (const [name, b64] of Object.entries(sources)) want["DST/" + name] = b64;
  for (const [name, b64] of Object.entries(a)) want["T/" + name] = b64;
  for (const name of ["VORNA.EXE", "SETVORNA.EXE", "GO.BAT", "README.TXT"]) want["VORNA/" + name] = a[name];
  const lost = [];
  for (const [name, b64] of Object.entries(want)) {
    if (written[name] !== b64) lost.push(name + " (already before the reload)");
    else if (kept2[name] !== b64) {
      lost.push(`${name} (${Buffer.from(kept2[name] || "", "base64").length} of ` +
                `${Buffer.from(b64, "base64").length} bytes)`);
    }
  }
  check(lost.length === 0 && Object.keys(want).length >= 14,
        `every byte DOS wrote onto C: is there after a reload under the real clock` +
        (lost.length ? `; lost: ${lost.join(", ")}` : ""));
  check(JSON.stringify(Object.keys(kept2).sort()) === JSON.stringify(Object.keys(written).sort()),
        "the reload brings back the same files");
  await Promise.all([real.waitForNavigation({ timeout: kStepTimeout }), real.click("#reset")]);
  need(await waitForPrompt(real), "the page boots again after Reset C:");
  await real.close();

  // The page's own look: 4:3 as the window scales it, whole multiples and one smooth step.
  const sharp = await openPage(browser, "?clock=virtual");
  need(await waitForPrompt(sharp), "the page boots to C:\\> in its own look");
  const look = await sharp.evaluate(function () {
    const c = document.getElementById("screen");
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let clear = 0, lit = 0;
    for (let i = 0; i < d.length; i += 4) {
      if (d[i + 3] !== 255) ++clear;
      if (d[i] > 128) ++lit;
    }
    return { clear, lit, layout: VPC.layout };
  });
  check(look.clear === 0 && look.lit > 0 && Math.abs(look.layout.width * 3 - look.layout.height * 4) <= 4,
        `the default look draws an opaque 4:3 picture (${look.clear} pixels not opaque, ` +
        `${look.layout.width} x ${look.layout.height})`);
  // Alt+Enter switches full screen, as in the window, and the guest never sees the Enter.
  const shownBefore = await screenText(sharp);
  await sharp.keyboard.down("AltLeft");
  await sharp.keyboard.press("Enter");
  await sharp.keyboard.up("AltLeft");
  const full = await waitFor(sharp, () => document.fullscreenElement !== null);
  await sleep(200);
  check(full && (await screenText(sharp)) === shownBefore,
        "Alt+Enter switches full screen and leaves the prompt as it was");
  await command(sharp, "EXIT");
  check(await waitFor(sharp, () => VPC.stopped !== null && VPC.stopped.includes("switched off")),
        "EXIT switches the machine off and the page says so");
  await sharp.close();

  // Opened from a file, Chromium keeps the page from its wasm: the page says what to do.
  const fromFile = await browser.newPage();
  await fromFile.goto("file://" + path.join(pageDir, "index.html"));
  check(await waitFor(fromFile, () => VPC.stopped !== null && VPC.stopped.includes("serve the folder")),
        "opened from a file where the browser refuses its wasm, the page says to serve it");
  await fromFile.close();

  if (measure) await measureFigures(browser);
} catch (e) {
  failures.push(String(e));
  console.log("FAIL " + (e.stack || e));
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
if (failures.length) {
  console.log(`${failures.length} failed`);
  process.exit(1);
}
console.log("all passed");
