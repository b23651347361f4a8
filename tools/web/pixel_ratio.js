// The canvas's backing store: at most twice the CSS size and within
// 2560x1440 (twice the design size), whatever the device's pixel ratio; the
// browser scales it up. A phone at 3x would otherwise draw 2.25 times the
// pixels for no difference a child sees.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function () {
    var r = (typeof devicePixelRatio == "number" && devicePixelRatio) || 1;
    var c = Module["canvas"];
    var w = (c && c.clientWidth) || innerWidth || 1, h = (c && c.clientHeight) || innerHeight || 1;
    return Math.min(r, 2, 2560 / Math.max(w, h, 1), 1440 / Math.max(Math.min(w, h), 1));
  }
});
