// The calls from the web host's C++ side into the page side (pre.js).
mergeInto(LibraryManager.library, {
  hopspire_host_attach: function() { Module['hopspireHost'].attach(); },
  hopspire_host_after_frame: function() { Module['hopspireHost'].afterFrame(); },
  hopspire_host_immersive: function(on) { Module['hopspireHost'].immersive(!!on); },
  hopspire_host_download: function(name, bytes, length, type) {
    Module['hopspireHost'].download(UTF8ToString(name), HEAPU8.slice(bytes, bytes + length), UTF8ToString(type));
  },
  hopspire_raster_post: function(job, svg, length, w, h) {
    Module['hopspireHost'].raster(job >>> 0, HEAPU8.slice(svg, svg + length), w, h);
  },
});
