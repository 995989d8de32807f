// The PC's screen on the canvas: the engine's frames, scaled with square
// pixels to the room the page gives it, and fullscreen.

// onFrame() after each frame drawn.
export function createDisplay(area, canvas, onFrame) {
  // Read back for the text and the end of a run, so kept where reading is cheap.
  const context = canvas.getContext("2d", { alpha: false, willReadFrequently: true });
  let image = null;

  // Centred: the largest whole number of device pixels per PC pixel that
  // fits, or, where not even one does, the largest scale that fits
  // (unsmoothed either way).
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const room = Math.min(area.clientWidth / canvas.width, area.clientHeight / canvas.height) * ratio;
    const scale = (room >= 1 ? Math.floor(room) : room) / ratio;
    canvas.style.width = canvas.width * scale + "px";
    canvas.style.height = canvas.height * scale + "px";
  }
  // The area changes with the window, the key row and fullscreen.
  new ResizeObserver(fit).observe(area);

  // rgb: the frame's pixels, three bytes each.
  function draw(width, height, rgb) {
    if (rgb === null || width === 0 || height === 0) return;
    if (image === null || image.width !== width || image.height !== height) {
      canvas.width = width;
      canvas.height = height;
      image = context.createImageData(width, height);
      fit();
    }
    const out = image.data;
    for (let i = 0, o = 0; o < out.length; i += 3, o += 4) {
      out[o] = rgb[i];
      out[o + 1] = rgb[i + 1];
      out[o + 2] = rgb[i + 2];
      out[o + 3] = 255;
    }
    context.putImageData(image, 0, 0);
    onFrame();
  }

  fit();
  return { context, draw, fit, focus: () => canvas.focus({ preventScroll: true }) };
}

// The button that puts the page in fullscreen and back; the screen keeps the focus.
export function setUpFullscreen(button, canvas, onChange) {
  function show() {
    button.hidden = !document.fullscreenEnabled;
    button.textContent = document.fullscreenElement ? "Leave fullscreen" : "Fullscreen";
  }
  button.addEventListener("click", async () => {
    try {
      if (document.fullscreenElement) await document.exitFullscreen();
      else await document.documentElement.requestFullscreen({ navigationUI: "hide" });
    } catch {
      // refused by the browser: the page stays as it is
    }
    canvas.focus({ preventScroll: true });
  });
  document.addEventListener("fullscreenchange", () => {
    show();
    onChange();
  });
  show();
}
