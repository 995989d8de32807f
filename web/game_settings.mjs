// A game's own DOSBox settings in the page's engine: from the game
// directory's dosbox.conf, the settings that make the game's machine (its
// speed, memory, EMS, sound cards) replace the page's; the rest (the window,
// the keyboard layout, the start and drive C: in [autoexec]) stay the page's.

// section -> the keys taken, or "*" for all of the section's.
export const takenSettings = {
  cpu: ["core", "cputype", "cycles", "cycleup", "cycledown"],
  dosbox: ["memsize", "machine"],
  dos: ["xms", "ems", "umb"],
  mixer: ["rate", "blocksize", "prebuffer"],
  speaker: "*",
  sblaster: "*",
  gus: "*",
  midi: ["mpu401"],
};
// The launcher needs an EGA or VGA: a game's other machine is not taken.
const displayMachines = /^(ega|vgaonly|svga_s3|svga_et3000|svga_et4000|svga_paradise|vesa_nolfb|vesa_oldvbe)$/;

// The settings of a DOSBox configuration, section -> key -> value, lower case
// names, without [autoexec].
export function readSettings(text) {
  const settings = {};
  let section = null;
  for (const raw of text.split(/\r?\n/)) {
    const line = raw.trim();
    const heading = /^\[([^\]]+)\]/.exec(line);
    if (heading) {
      section = heading[1].trim().toLowerCase();
      continue;
    }
    if (section === null || section === "autoexec" || line === "" || line.startsWith("#")) continue;
    const equals = line.indexOf("=");
    if (equals <= 0) continue;
    (settings[section] ??= {})[line.slice(0, equals).trim().toLowerCase()] = line.slice(equals + 1).trim();
  }
  return settings;
}

function taken(section, key, value) {
  const keys = takenSettings[section];
  if (keys === undefined || (keys !== "*" && !keys.includes(key))) return false;
  return !(section === "dosbox" && key === "machine" && !displayMachines.test(value.toLowerCase()));
}

// The page's configuration with the game's taken settings in place: conf,
// and the game's settings taken and left out, as "section.key" lists.
export function mergeSettings(pageConf, gameConf) {
  const game = readSettings(gameConf);
  // The page's sections in order, each its heading and lines; [autoexec] last, as it is.
  const sections = [{ name: null, lines: [] }];
  for (const line of pageConf.replace(/\n$/, "").split("\n")) {
    const heading = /^\[([^\]]+)\]/.exec(line.trim());
    if (heading) sections.push({ name: heading[1].trim().toLowerCase(), lines: [line] });
    else sections[sections.length - 1].lines.push(line);
  }
  const autoexec = sections.findIndex((s) => s.name === "autoexec");
  const used = [];
  const left = [];
  for (const [name, keys] of Object.entries(game)) {
    for (const [key, value] of Object.entries(keys)) {
      if (!taken(name, key, value)) {
        left.push(`${name}.${key}`);
        continue;
      }
      used.push(`${name}.${key}`);
      let section = sections.find((s) => s.name === name);
      if (section === undefined) {
        section = { name, lines: [`[${name}]`, ""] };
        sections.splice(autoexec < 0 ? sections.length : autoexec, 0, section);
      }
      const at = section.lines.findIndex((l) => l.split("=")[0].trim().toLowerCase() === key && l.includes("="));
      if (at >= 0) section.lines[at] = `${key}=${value}`;
      else {
        let end = section.lines.length;
        while (end > 1 && section.lines[end - 1].trim() === "") --end;
        section.lines.splice(end, 0, `${key}=${value}`);
      }
    }
  }
  const conf = sections.flatMap((s) => s.lines).join("\n") + "\n";
  return { conf, taken: used, left };
}
