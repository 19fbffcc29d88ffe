// Makes the game's SVG pictures off the page's main thread the way the game makes them
// (hopspire-raster.js): a message holds a frame's pictures; each is answered on its own, in
// the order they came.
'use strict';
var waiting = [];
var ready = false;
var Module = {
  onRuntimeInitialized: function () { ready = true; waiting.splice(0).forEach(make); },
  onAbort: function (what) { postMessage({failed: String(what)}); },
};
importScripts('hopspire-raster.js');

function make(m) {
  var at = Module._malloc(m.svg.length);
  Module.HEAPU8.set(m.svg, at);
  var made = Module._raster_svg(at, m.svg.length, m.w, m.h);
  Module._free(at);
  if (!made) { postMessage({job: m.job, pixels: null}); return; }
  var i = made >> 2, w = Module.HEAP32[i], h = Module.HEAP32[i + 1], pitch = Module.HEAP32[i + 2], px = Module.HEAP32[i + 3];
  var opaqueTop = Module.HEAP32[i + 4], opaqueBottom = Module.HEAP32[i + 5];
  var pixels = new Uint8Array(w * h * 4);
  for (var y = 0; y < h; y++) pixels.set(Module.HEAPU8.subarray(px + y * pitch, px + y * pitch + w * 4), y * w * 4);
  Module._raster_release();
  postMessage({job: m.job, width: w, height: h, opaqueTop: opaqueTop, opaqueBottom: opaqueBottom,
               pixels: pixels.buffer}, [pixels.buffer]);
}

onmessage = function (event) {
  event.data.jobs.forEach(function (m) {
    if (ready) make(m);
    else waiting.push(m);
  });
};
