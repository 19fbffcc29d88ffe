// The calls from the web host's C++ side into the page side (pre.js).
mergeInto(LibraryManager.library, {
  hopspire_host_attach: function() { Module['hopspireHost'].attach(); },
  hopspire_host_after_frame: function() { Module['hopspireHost'].afterFrame(); },
});
