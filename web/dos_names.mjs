// How DOS finds a file name among a directory's entries, as the launcher's
// own lookup does (dos_names/): the letters a-z without regard to case, the
// exact spelling first, else the first of the others in sorted order. Both
// are held to the cases in dos_names/cases.tsv.
export function dosUpper(name) {
  return name.replace(/[a-z]+/g, (letters) => letters.toUpperCase());
}

// The entry DOS takes for `wanted`, or null.
export function dosEntry(entries, wanted) {
  if (entries.includes(wanted)) return wanted;
  const key = dosUpper(wanted);
  return entries.filter((e) => dosUpper(e) === key).sort()[0] ?? null;
}
