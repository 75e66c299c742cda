// The page's side of vornapc: the canvas, the keys, the buttons and drive C: in IndexedDB.
// The machine (C++) calls the functions of `VPC` from its front-end (web/page_calls.cpp);
// every one of them returns at once, but for wait() and yieldToPage(), which the machine
// awaits through Asyncify.
"use strict";

var VPC = (function () {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById("screen");
  // Desynchronized: the canvas goes to the screen without a compositor frame of the page for
  // every change (an idle prompt blinks its cursor nine times a second).
  const context = canvas.getContext("2d", { alpha: false, desynchronized: true });
  const statusLine = document.getElementById("status");
  const cRoot = "/idb";  // IndexedDB lives under here; drive C: is cRoot + "/c"

  const vpc = {
    clock: params.get("clock") === "virtual" ? "virtual" : "real",
    pixels: ["sharp", "square"].includes(params.get("pixels")) ? params.get("pixels") : "sharp",
    firstPromptAt: null,   // ms from the page's start to the first frame of C:\> (see below)
    keys: [],              // [code, flags] waiting for the machine
    requests: [],          // "screenshot", "reboot"
    wake: null,            // resolves a wait() early when a key comes
    layout: null,          // where the picture sits on the canvas, and its size
    mode: -1,              // video mode of the last frame drawn
    textPage: null,        // B800:0000 (4,000 bytes) and the cursor of the last text frame
    cursor: [0, 0],
    frames: 0,
    saved: true,           // drive C: in IndexedDB is what the machine wrote
    syncing: false,
    stopped: null,         // why the machine stopped, when it did
  };

  function status(text) {
    statusLine.textContent = text;
  }

  // --- Canvas: as many device pixels as it shows, at 4:3, as large as the page allows.
  function fitCanvas() {
    const box = canvas.parentElement.getBoundingClientRect();
    let width = box.width, height = width * 3 / 4;
    if (height > box.height) {
      height = box.height;
      width = height * 4 / 3;
    }
    canvas.style.width = Math.floor(width) + "px";
    canvas.style.height = Math.floor(height) + "px";
    const ratio = window.devicePixelRatio || 1;
    const w = Math.max(320, Math.round(Math.floor(width) * ratio));
    const h = Math.max(200, Math.round(Math.floor(height) * ratio));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;  // which clears it: the machine draws it again
      canvas.height = h;
      vpc.resized = true;
      stopBlink(false);
      wakeUp();
    }
  }
  let blinking = null;  // the cursor the page blinks while the machine sleeps (see vpc.blink)
  vpc.resized = true;
  window.addEventListener("resize", fitCanvas);
  document.addEventListener("fullscreenchange", fitCanvas);
  fitCanvas();

  vpc.canvasSize = function () {
    const changed = vpc.resized;
    vpc.resized = false;
    return { width: canvas.width, height: canvas.height, changed: changed };
  };

  // `rects`: x0, y0, x1, y1 of each changed part, four numbers a rectangle.
  vpc.draw = function (pixels, width, height, rects, layout) {
    stopBlink();
    if (width !== canvas.width || height !== canvas.height) return;
    const image = new ImageData(pixels, width, height);
    for (let i = 0; i + 3 < rects.length; i += 4) {
      context.putImageData(image, 0, 0, rects[i], rects[i + 1], rects[i + 2] - rects[i],
                           rects[i + 3] - rects[i + 1]);
    }
    vpc.layout = layout;
    vpc.frames++;
  };

  // While the machine sleeps at a prompt, the page blinks the cursor itself: waking the machine
  // for every blink costs far more than putting one of two small pictures. `looks`: the box
  // (x, y, width x height, RGBA) as the canvas shows it, then its other look; the first change
  // comes at page time `first`, then one every `period` ms. Ends when the machine wakes, with
  // the box as it was handed over.
  vpc.blink = function (looks, x, y, width, height, first, period) {
    stopBlink();
    const b = { images: looks.map((l) => new ImageData(new Uint8ClampedArray(l.buffer), width, height)),
                x: x, y: y, shown: 0, changes: 0, timer: 0 };
    function next() {
      // Each change at its own time from the first, so the timers' lateness never adds up.
      const due = first + b.changes * period;
      b.timer = setTimeout(change, Math.max(0, Math.ceil(due - performance.now())));
    }
    function change() {
      if (blinking !== b) return;
      b.shown ^= 1;
      ++b.changes;
      context.putImageData(b.images[b.shown], b.x, b.y);
      vpc.blinks++;
      next();
    }
    blinking = b;
    next();
  };
  vpc.blinks = 0;
  // Puts the look handed over back, unless the canvas was cleared (`restore` false).
  function stopBlink(restore = true) {
    const b = blinking;
    if (!b) return;
    blinking = null;
    clearTimeout(b.timer);
    if (restore && b.shown) context.putImageData(b.images[0], b.x, b.y);
  }

  vpc.noteFrame = function (mode, text, cursorRow, cursorColumn) {
    vpc.mode = mode;
    if (text) {
      vpc.textPage = text;
      vpc.cursor = [cursorRow, cursorColumn];
      if (vpc.firstPromptAt === null && promptShown(text, cursorRow, cursorColumn)) {
        vpc.firstPromptAt = performance.now();  // from the start of the navigation
        status("C:\\> after " + Math.round(vpc.firstPromptAt) + " ms");
      }
    }
  };

  // The cursor stands right after "C:\>" on its row.
  function promptShown(text, row, column) {
    if (column < 4) return false;
    const at = (row * 80 + column - 4) * 2;
    return String.fromCharCode(text[at], text[at + 2], text[at + 4], text[at + 6]) === "C:\\>";
  }

  // The picture as the machine drew it, one canvas pixel from the middle of each picture
  // pixel: RGBA, pictureWidth x pictureHeight.
  vpc.picture = function () {
    const l = vpc.layout;
    if (!l) return null;
    const all = context.getImageData(0, 0, canvas.width, canvas.height).data;
    const out = new Uint8ClampedArray(l.pictureWidth * l.pictureHeight * 4);
    for (let r = 0; r < l.pictureHeight; ++r) {
      const y = l.y + Math.floor((r + 0.5) * l.height / l.pictureHeight);
      for (let c = 0; c < l.pictureWidth; ++c) {
        const x = l.x + Math.floor((c + 0.5) * l.width / l.pictureWidth);
        const from = (y * canvas.width + x) * 4, to = (r * l.pictureWidth + c) * 4;
        for (let i = 0; i < 4; ++i) out[to + i] = all[from + i];
      }
    }
    return { width: l.pictureWidth, height: l.pictureHeight, rgba: out };
  };

  // --- Keys: KeyboardEvent.code (where the key is, whatever the layout) to the machine.
  // The guest's BIOS makes characters of the keys, as on a PC: only where they are counts.
  const kCtrl = 2, kDown = 32, kRepeat = 64;
  const swallowed = new Set();  // page keys down, whose release is the page's too
  function onKey(event) {
    if (event.target instanceof HTMLButtonElement && event.code === "Enter") return;
    // Alt+Enter switches full screen, as in the window.
    if (event.type === "keydown" && event.altKey && event.code.endsWith("Enter")) {
      swallowed.add(event.code);
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (event.type === "keyup" && swallowed.delete(event.code)) return;
    let flags = event.type === "keydown" ? kDown : 0;
    if (event.repeat) flags |= kRepeat;
    if (event.ctrlKey) flags |= kCtrl;
    vpc.keys.push([event.code, flags]);
    // The browser keeps its own shortcuts that a PC keyboard does not have a use for here.
    const ownKey = event.code === "F11" || event.code === "F12" ||
                   ((event.ctrlKey || event.metaKey) && ["KeyR", "KeyW", "KeyT", "KeyQ",
                                                         "KeyN", "Tab"].includes(event.code));
    if (!ownKey) event.preventDefault();
    wakeUp();
  }
  window.addEventListener("keydown", onKey);
  window.addEventListener("keyup", onKey);
  // Keys held while the page loses the focus are let go: their releases would never come.
  window.addEventListener("blur", function () {
    vpc.keys.push(["", 0]);
    wakeUp();
  });

  vpc.nextKey = function () {
    return vpc.keys.length ? vpc.keys.shift() : null;
  };

  function wakeUp() {
    if (vpc.wake) {
      const w = vpc.wake;
      vpc.wake = null;
      w();
    }
  }

  // --- Letting the page run. A visible page gets its turn through a message (no timer
  // clamping); a hidden one through a timer, which the browser slows to about one a second,
  // so a hidden tab costs almost nothing.
  const channel = new MessageChannel();
  let onMessage = null;
  channel.port1.onmessage = function () {
    const f = onMessage;
    onMessage = null;
    if (f) f();
  };
  vpc.yieldToPage = function () {
    return new Promise(function (resolve) {
      if (document.hidden) {
        setTimeout(resolve, 0);
      } else {
        onMessage = resolve;
        channel.port2.postMessage(0);
      }
    });
  };
  // Resolves after `ms`, or sooner when a key or a request comes.
  vpc.wait = function (ms) {
    return new Promise(function (resolve) {
      // Whole milliseconds, rounded up: a timer cut short of the wait's end would wake the
      // machine only to wait the rest (a second wake at every blink of an idle prompt).
      const timer = setTimeout(function () {
        vpc.wake = null;
        stopBlink();
        resolve(0);
      }, Math.max(0, Math.ceil(ms)));
      vpc.wake = function () {
        clearTimeout(timer);
        stopBlink();
        resolve(1);
      };
    });
  };
  vpc.hidden = function () {
    return document.hidden;
  };
  // The display's refresh rate, from the gaps between the browser's animation frames (the
  // middle of twenty): the machine draws its 70 Hz frames only as often as the display shows
  // them. 0 until known: every frame.
  vpc.refreshHz = 0;
  function measureRefresh() {
    const times = [];
    requestAnimationFrame(function frame(t) {
      times.push(t);
      if (times.length < 21) {
        requestAnimationFrame(frame);
        return;
      }
      const gaps = times.slice(1).map((t, i) => t - times[i]).sort((a, b) => a - b);
      vpc.refreshHz = Math.round(1000 / gaps[10]);
    });
  }
  measureRefresh();
  document.addEventListener("visibilitychange", function () {
    if (document.hidden) {
      saveC();  // the page may be closed from here on without another word
    } else {
      vpc.resized = true;  // draw everything again
      measureRefresh();    // perhaps on another display
    }
    wakeUp();
  });
  window.addEventListener("pagehide", saveC);

  // --- Buttons.
  function button(id, action) {
    const b = document.getElementById(id);
    b.addEventListener("click", function () {
      action();
      b.blur();  // keys go to the machine again
      canvas.focus();
    });
  }
  function toggleFullscreen() {
    const box = canvas.parentElement;
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (box.requestFullscreen) {
      box.requestFullscreen();
    }
  }
  button("fullscreen", toggleFullscreen);
  button("screenshot", function () {
    vpc.requests.push("screenshot");
    wakeUp();
  });
  button("reboot", function () {
    vpc.requests.push("reboot");
    wakeUp();
  });
  button("reset", function () {
    if (!vpc.confirmReset()) return;
    resetC();
  });
  vpc.confirmReset = function () {
    return window.confirm("Drive C: goes back to how a new one starts: everything on it is " +
                          "deleted, and the machine starts again. Go on?");
  };
  vpc.nextRequest = function () {
    return vpc.requests.length ? vpc.requests.shift() : "";
  };

  vpc.offerFile = function (bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type: type }));
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
    vpc.lastScreenshot = bytes;
  };

  // A PNG of an RGB picture, as the browser encodes it.
  vpc.encodePng = function (rgb, width, height) {
    const c = document.createElement("canvas");
    c.width = width;
    c.height = height;
    const cx = c.getContext("2d");
    const image = cx.createImageData(width, height);
    for (let i = 0, j = 0; i < width * height; ++i, j += 3) {
      image.data[i * 4] = rgb[j];
      image.data[i * 4 + 1] = rgb[j + 1];
      image.data[i * 4 + 2] = rgb[j + 2];
      image.data[i * 4 + 3] = 255;
    }
    cx.putImageData(image, 0, 0);
    const text = atob(c.toDataURL("image/png").split(",")[1]);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  };

  // --- Drive C: in IndexedDB. Whatever changes the files under cRoot marks them unsaved; a
  // save follows at the page's next turn, one at a time.
  // IndexedDB's copy is brought up to date by comparing modification times, and DOS stamps
  // what it writes in whole seconds: a file saved just after its create and written on within
  // the same second would keep its first contents. So every path written since the last save
  // is stored whatever its time says.
  vpc.written = new Set();
  function markUnsaved(path) {
    vpc.written.add(path);
    vpc.saved = false;
    if (!vpc.saveTimer) vpc.saveTimer = setTimeout(saveC, 0);
  }
  // Paths (and what lies under them) stored by the save under way.
  let storing = null;
  function saveC() {
    vpc.saveTimer = null;
    if (vpc.saved) return;
    if (vpc.syncing) {
      vpc.saveAgain = true;
      return;
    }
    vpc.syncing = true;
    vpc.saved = true;
    storing = Array.from(vpc.written);
    vpc.written = new Set();
    FS.syncfs(false, function (error) {
      vpc.syncing = false;
      if (error) {
        for (const path of storing) vpc.written.add(path);
        vpc.saved = false;
        vpc.saveFailed = true;
        status("drive C: could not be saved in this browser: " + error);
        // A file renamed or deleted while the save read it fails it as well: it tries again.
        if (!vpc.saveTimer) vpc.saveTimer = setTimeout(saveC, 1000);
      } else if (vpc.saveFailed) {
        vpc.saveFailed = false;
        status("drive C: saved");
      }
      storing = null;
      if (vpc.saveAgain) {
        vpc.saveAgain = false;
        saveC();
      }
    });
  }
  vpc.saveC = saveC;
  // The path a file-system call works on: a path, a stream, a node or a descriptor.
  function pathOf(what) {
    if (typeof what === "string") return what;
    if (typeof what === "number") {
      const stream = FS.getStream(what);
      return stream ? pathOf(stream) : "";
    }
    // A stream's node knows where the file is now, also after a rename.
    if (what && what.node && what.node.mount) return FS.getPath(what.node);
    if (what && typeof what.path === "string") return what.path;
    if (what && what.mount) return FS.getPath(what);
    return "";
  }
  function absolute(path) {
    return path === "" || path.startsWith("/") ? path : FS.cwd() + "/" + path;
  }
  vpc.watchC = function () {
    // What the save stores: entries whose time IndexedDB already has count as new when their
    // path was written since.
    const reconcile = IDBFS.reconcile;
    IDBFS.reconcile = function (src, dst, callback) {
      if (storing && dst.type === "remote") {
        for (const path of Object.keys(dst.entries)) {
          if (src.entries[path] && storing.some((p) => path === p || path.startsWith(p + "/"))) {
            delete dst.entries[path];
          }
        }
      }
      return reconcile(src, dst, callback);
    };
    for (const name of ["write", "mknod", "rename", "rmdir", "unlink", "truncate", "ftruncate",
                        "chmod", "fchmod", "utime", "symlink"]) {
      const original = FS[name];
      FS[name] = function (first, second) {
        // A rename changes its second path, a symlink makes its second.
        const path = absolute(pathOf(name === "rename" || name === "symlink" ? second : first));
        const result = original.apply(FS, arguments);
        if (path.startsWith(cRoot + "/")) markUnsaved(path);
        return result;
      };
    }
  };
  function resetC() {
    vpc.resetting = true;
    status("clearing drive C: ...");
    function removeAll(path) {
      for (const name of FS.readdir(path)) {
        if (name === "." || name === "..") continue;
        const p = path + "/" + name;
        if (FS.isDir(FS.lstat(p).mode)) {
          removeAll(p);
          FS.rmdir(p);
        } else {
          FS.unlink(p);
        }
      }
    }
    try {
      removeAll(cRoot);
    } catch (e) {
      status("drive C: could not be cleared: " + e);
      return;
    }
    vpc.saved = false;
    vpc.syncing = false;
    FS.syncfs(false, function () {
      location.reload();
    });
  }

  vpc.stop = function (message) {
    vpc.stopped = message;
    status(message);
  };

  return vpc;
})();

Module["canvas"] = document.getElementById("screen");
Module["print"] = function (text) { console.log(text); };
// A page opened from a file gets no machine in browsers that keep such pages from reading the
// files beside them (Chromium does): loading vornapc.wasm fails before anything runs.
function cannotStart(what) {
  VPC.stop(location.protocol === "file:"
    ? "This browser does not let a page opened from a file load vornapc.wasm: serve the folder " +
      "instead (for example  python3 -m http.server  in it) and open it from http://localhost:8000/"
    : "vornapc could not start: " + what);
}
Module["onAbort"] = cannotStart;
window.addEventListener("unhandledrejection", function (event) {
  if (!VPC.running) cannotStart(event.reason);
});
Module["onRuntimeInitialized"] = function () {
  VPC.running = true;
  VPC.runningAt = performance.now();
};
if (location.protocol === "file:") {
  // Some refusals come as no more than a line in the console.
  setTimeout(function () { if (!VPC.running) cannotStart("vornapc.wasm did not load"); }, 3000);
}
Module["printErr"] = function (text) { console.warn(text); };
Module["arguments"] = [VPC.clock, VPC.pixels];
// Drive C: comes out of IndexedDB before the machine starts.
// (Others, such as the embedded package disk, have their own preRun steps.)
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  FS.mkdir("/idb");
  FS.mount(IDBFS, {}, "/idb");
  addRunDependency("drive C:");
  FS.syncfs(true, function (error) {
    if (error) VPC.stop("drive C: could not be read from this browser's storage: " + error);
    VPC.watchC();
    removeRunDependency("drive C:");
  });
});
