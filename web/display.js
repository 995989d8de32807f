// The PC's screen on the canvas: the engine's frames, scaled with square
// pixels to the room the page gives it, and fullscreen.

const scaleKey = "qtv-scale";
const nearFilling = 0.9;

// onFrame() after each frame drawn; crispButton switches crisp and fill.
export function createDisplay(area, canvas, crispButton, onFrame) {
  // Read back for the text and the end of a run, so kept where reading is cheap.
  const context = canvas.getContext("2d", { alpha: false, willReadFrequently: true });
  let image = null;

  // Centred, with square pixels, nearest-neighbour on device pixels. Crisp
  // (the player's choice, kept): the largest whole number of device pixels
  // per PC pixel that fits. Otherwise the screen fills its room, with a whole
  // number where that comes near filling it. Where not even one device pixel
  // fits, it fills either way.
  let crisp = localStorage.getItem(scaleKey) === "crisp";
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const { width, height } = area.getBoundingClientRect();
    const room = Math.min(width / canvas.width, height / canvas.height) * ratio;
    const whole = Math.floor(room);
    const scale = whole >= 1 && (crisp || whole >= room * nearFilling) ? whole : room;
    canvas.style.width = Math.floor(canvas.width * scale) / ratio + "px";
    canvas.style.height = Math.floor(canvas.height * scale) / ratio + "px";
  }
  // The area changes with the window, the key row and fullscreen.
  new ResizeObserver(fit).observe(area);

  function resize(width, height) {
    if (image === null || image.width !== width || image.height !== height) {
      canvas.width = width;
      canvas.height = height;
      image = context.createImageData(width, height);
      fit();
    }
  }

  // rgb: the frame's pixels, three bytes each.
  function draw(width, height, rgb) {
    if (rgb === null || width === 0 || height === 0) return;
    resize(width, height);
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

  function showCrisp() {
    crispButton.setAttribute("aria-pressed", String(crisp));
  }
  crispButton.addEventListener("click", () => {
    crisp = !crisp;
    try {
      localStorage.setItem(scaleKey, crisp ? "crisp" : "fill");
    } catch {
      // not kept: the choice holds for this visit
    }
    showCrisp();
    fit();
  });
  showCrisp();
  fit();
  // A whole frame as ImageData.
  function drawImage(frame) {
    if (frame.width === 0 || frame.height === 0) return;
    resize(frame.width, frame.height);
    context.putImageData(frame, 0, 0);
    onFrame();
  }

  return { context, draw, drawImage, fit, focus: () => canvas.focus({ preventScroll: true }) };
}

// The button that puts the stage (the screen and the PC's keys) in
// fullscreen and back; the screen keeps the focus. In fullscreen the page
// takes every key where the browser lets it (the Keyboard Lock API: holding
// Esc leaves); onChange(locked) at each change.
// leaveButton, on the PC's key row, leaves fullscreen where no Esc is at hand.
export function setUpFullscreen(button, leaveButton, stage, canvas, onChange) {
  let locked = false;
  function show() {
    button.hidden = !document.fullscreenEnabled;
    button.textContent = document.fullscreenElement ? "Leave fullscreen" : "Fullscreen";
    leaveButton.hidden = !document.fullscreenElement;
  }
  leaveButton.addEventListener("click", () => document.exitFullscreen().catch(() => {}));
  async function lockKeys() {
    try {
      await navigator.keyboard.lock();
      locked = true;
    } catch {
      locked = false;  // no Keyboard Lock here: Esc stays the browser's
    }
  }
  button.addEventListener("click", async () => {
    try {
      if (document.fullscreenElement) {
        await document.exitFullscreen();
      } else {
        await stage.requestFullscreen({ navigationUI: "hide" });
        if (navigator.keyboard?.lock) await lockKeys();
        onChange(locked);
      }
    } catch {
      // refused by the browser: the page stays as it is
    }
    canvas.focus({ preventScroll: true });
  });
  document.addEventListener("fullscreenchange", () => {
    if (!document.fullscreenElement) {
      if (locked) navigator.keyboard.unlock();
      locked = false;
    }
    show();
    onChange(locked);
  });
  show();
  return { fullscreen: () => document.fullscreenElement !== null, locked: () => locked };
}
