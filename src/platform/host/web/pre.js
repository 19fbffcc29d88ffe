// The page side of the web host: the options from the page's address, the data folder kept
// in IndexedDB, the page's life cycle and the test interface (window.hopspire).
(function() {
  var DataDir = '/data';

  // ?channel=none&level=levels/demo&seed=3&autoplay=1&fps=1 become the command line's options.
  var valued = {channel: '--channel', level: '--level', seed: '--seed', now: '--now'};
  var flags = {autoplay: '--autoplay', fps: '--fps'};
  var args = ['--data-dir', DataDir, '--assets', '/assets'];
  new URLSearchParams(location.search).forEach(function(value, key) {
    if (valued.hasOwnProperty(key)) args.push(valued[key], value);
    else if (flags.hasOwnProperty(key)) { if (value !== '0' && value !== 'false') args.push(flags[key]); }
    else console.warn('hopspire: the page option "' + key + '" is not one of the game\'s; ignored');
  });
  Module['arguments'] = args;

  function mark(name) { if (window.hopspire && window.hopspire.mark) window.hopspire.mark(name); }

  // The data folder is a copy in memory of what IndexedDB keeps: read in before the game
  // starts, written out at the end of every frame that changed it.
  var data = {mounted: false, failed: '', syncing: false, again: false, synced: '', syncs: 0};
  function stamp() { // changes whenever a file under the folder is written, made or removed
    var parts = [];
    (function walk(path) {
      var names;
      try { names = FS.readdir(path); } catch (e) { return; }
      names.forEach(function(name) {
        if (name === '.' || name === '..') return;
        var p = path + '/' + name, st = FS.stat(p);
        if (FS.isDir(st.mode)) walk(p);
        else parts.push(p + ':' + st.size + ':' + st.mtime.getTime());
      });
    })(DataDir);
    return parts.join('|');
  }
  function fail(err) {
    data.failed = (err && (err.name || err.message)) ? String(err.name || '') + (err.message ? ': ' + err.message : '') : String(err);
    if (Module['_hopspire_storage_failed'] && runtimeInitialized) {
      var text = data.failed, bytes = lengthBytesUTF8(text) + 1, at = stackSave(), p = stackAlloc(bytes);
      stringToUTF8(text, p, bytes);
      Module['_hopspire_storage_failed'](p);
      stackRestore(at);
    }
  }
  function writeOut() {
    if (!data.mounted || data.failed) return;
    if (data.syncing) { data.again = true; return; }
    var now = stamp();
    if (now === data.synced) return;
    data.syncing = true;
    FS.syncfs(false, function(err) {
      data.syncing = false;
      if (err) { fail(err); return; }
      data.synced = now;
      data.syncs++;
      if (data.again) { data.again = false; writeOut(); }
    });
  }
  Module['preRun'] = [].concat(Module['preRun'] || [], [function() {
    FS.mkdir(DataDir);
    try {
      if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('IndexedDB is not available');
      FS.mount(IDBFS, {}, DataDir);
    } catch (e) {
      data.failed = String(e.message || e);
      return;
    }
    data.mounted = true;
    addRunDependency('hopspire-data');
    FS.syncfs(true, function(err) {
      mark('saves-read');
      if (err) data.failed = String((err && (err.name || err.message)) || err);
      else data.synced = stamp();
      removeRunDependency('hopspire-data');
    });
  }]);

  // main() returns at once when the frames run as callbacks; returning without them is a
  // start that failed, already said in the console.
  var attached = false, firstFrame = false;
  Module['postRun'] = [].concat(Module['postRun'] || [], [function() {
    if (!attached && window.hopspire && window.hopspire.onfailed) window.hopspire.onfailed();
  }]);

  function lifecycle(what) {
    if (Module['_hopspire_page_event']) Module['_hopspire_page_event'](what);
    writeOut();
  }

  // SVG pictures made by a worker of their own (raster-worker.js, the game's rasteriser built on
  // its own), answered in the order asked. A worker that cannot start or fails answers every
  // picture it had and will get with "not made": the game makes those itself.
  // An answer's rows go into the game's memory a band at a time, each band a task of its own,
  // so a big picture (the backdrop's 18 MB) holds the page up for no more than a band; the
  // answers reach the game whole and in order.
  var BandBytes = 2 * 1048576;
  var raster = {worker: null, lost: false, waiting: [], outbox: [], copies: [], made: 0, copyMs: 0, longestCopyMs: 0};
  function rasterAnswer(job, message) {
    raster.copies.push({job: job, message: message, surface: 0, y: 0});
    if (raster.copies.length === 1) copyBand();
  }
  function copyBand() {
    var start = performance.now(), c = raster.copies[0], m = c.message;
    if (m && m.pixels && !c.surface && c.y === 0) {
      c.surface = Module['_hopspire_raster_surface'](m.width, m.height);
      if (c.surface) {
        c.at = Module['_hopspire_raster_pixels'](c.surface);
        c.pitch = Module['_hopspire_raster_pitch'](c.surface);
        c.rows = new Uint8Array(m.pixels);
      }
    }
    if (c.surface) {
      var row = m.width * 4, y = c.y, end = Math.min(m.height, y + Math.max(1, Math.floor(BandBytes / row)));
      if (c.pitch === row) HEAPU8.set(c.rows.subarray(y * row, end * row), c.at + y * row);
      else for (; y < end; y++) HEAPU8.set(c.rows.subarray(y * row, (y + 1) * row), c.at + y * c.pitch);
      c.y = end;
    }
    if (!c.surface || c.y >= m.height) {
      raster.copies.shift();
      if (c.surface) raster.made++;
      Module['_hopspire_raster_done'](c.job, c.surface, c.surface ? m.opaqueTop : 0, c.surface ? m.opaqueBottom : 0);
    }
    // The main thread's share of a worker's picture: the copy into the game's memory.
    var spent = performance.now() - start;
    raster.copyMs += spent;
    raster.longestCopyMs = Math.max(raster.longestCopyMs, spent);
    if (raster.copies.length) setTimeout(copyBand, 0);
  }
  function rasterLost(why) {
    if (raster.lost) return;
    raster.lost = true;
    console.warn('hopspire: the picture worker stopped (' + why + '); pictures are made between frames');
    if (raster.worker) raster.worker.terminate();
    raster.outbox.length = 0;
    raster.waiting.splice(0).forEach(function(job) { rasterAnswer(job, null); });
  }
  function rasterPost(job, svg, w, h) {
    if (!raster.worker && !raster.lost) {
      try {
        raster.worker = new Worker('raster-worker.js');
        raster.worker.onmessage = function(event) {
          var m = event.data;
          if (m.failed) { rasterLost(m.failed); return; }
          raster.waiting.splice(raster.waiting.indexOf(m.job), 1);
          rasterAnswer(m.job, m);
        };
        raster.worker.onerror = function(event) { event.preventDefault(); rasterLost(event.message || 'error'); };
      } catch (e) {
        rasterLost(e.message || String(e));
      }
    }
    // Answered after this frame, never inside the call that asked.
    if (raster.lost) { Promise.resolve().then(function() { rasterAnswer(job, null); }); return; }
    raster.waiting.push(job);
    raster.outbox.push({job: job, svg: svg, w: w, h: h});
  }
  // A frame's pictures go to the worker in one message at the frame's end (a frame that zooms
  // asks for several; each message was some 0.2 ms of the frame on a busy machine).
  function rasterSend() {
    if (!raster.outbox.length || raster.lost) return;
    var jobs = raster.outbox.splice(0);
    raster.worker.postMessage({jobs: jobs}, jobs.map(function(j) { return j.svg.buffer; }));
  }

  Module['hopspireHost'] = {
    raster: rasterPost,
    attach: function() {
      attached = true;
      mark('attached');
      if (data.failed) fail(data.failed);
      var api = window.hopspire = window.hopspire || {};
      api.state = function() { return JSON.parse(UTF8ToString(Module['_hopspire_state']())); };
      // Game screen pixels to page CSS pixels.
      api.toPage = function(x, y) {
        var canvas = Module['canvas'], r = canvas.getBoundingClientRect();
        var v = Module['_hopspire_viewport']() >> 2;
        var sx = r.width / canvas.width, sy = r.height / canvas.height;
        return {x: r.left + (HEAP32[v] + x) * sx, y: r.top + (HEAP32[v + 1] + y) * sy};
      };
      // The game screen's size in its pixels (the letterboxed part of the canvas).
      api.screen = function() {
        var v = Module['_hopspire_viewport']() >> 2;
        return {width: HEAP32[v + 2], height: HEAP32[v + 3]};
      };
      // The own work of the last `n` frames (at most 4096), oldest first, in ms.
      api.frameWork = function(n) {
        var count = Module['_hopspire_frame_work_count'](), at = Module['_hopspire_frame_work']() >> 3;
        var out = [];
        for (var i = Math.max(0, count - Math.min(n || 4096, 4096)); i < count; i++) out.push(HEAPF64[at + (i % 4096)]);
        return out;
      };
      api.pictures = function() {
        return {worker: !!raster.worker && !raster.lost, made: raster.made, waiting: raster.waiting.length + raster.copies.length,
                copyMs: raster.copyMs, longestCopyMs: raster.longestCopyMs};
      };
      api.storage = function() {
        return {mounted: data.mounted, failed: data.failed, syncing: data.syncing || data.again,
                writes: data.syncs, unsaved: data.mounted && !data.failed && stamp() !== data.synced};
      };
      document.addEventListener('visibilitychange', function() {
        lifecycle(document.visibilityState === 'hidden' ? 0 : 1);
      });
      window.addEventListener('pagehide', function() { lifecycle(2); });
      if (api.onready) api.onready();
    },
    afterFrame: function() {
      if (!firstFrame) { firstFrame = true; mark('first-frame'); }
      rasterSend();
      writeOut();
    },
    // The page's controls over the game (index.html) follow the game's wish for the whole screen.
    immersive: function(on) {
      var api = window.hopspire = window.hopspire || {};
      api.immersive = on;
      if (api.onimmersive) api.onimmersive(on);
    },
    // A file for the player (a saved replay): the browser's download of it, as a link clicked.
    download: function(name, bytes, type) {
      var url = URL.createObjectURL(new Blob([bytes], {type: type}));
      var link = document.createElement('a');
      link.href = url;
      link.download = name;
      link.style.display = 'none';
      document.body.appendChild(link);
      link.click();
      link.remove();
      // The download has taken its copy once it started; a minute is ample.
      setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
      if (window.hopspire) window.hopspire.downloads = (window.hopspire.downloads || 0) + 1;
    },
  };
})();
