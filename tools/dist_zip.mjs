// node tools/dist_zip.mjs OUT.zip SECONDS NAME=FILE[:crlf]...: a zip of the
// files in the order given, each dated SECONDS (SOURCE_DATE_EPOCH); :crlf
// ends every line with CR LF, as DOS users' editors want it.
import fs from "node:fs";
import { makeZip } from "../web/zip.mjs";

const [out, seconds, ...namings] = process.argv.slice(2);
const entries = namings.map((naming) => {
  const eq = naming.indexOf("=");
  let file = naming.slice(eq + 1);
  const crlf = file.endsWith(":crlf");
  if (crlf) file = file.slice(0, -":crlf".length);
  let data = fs.readFileSync(file);
  if (crlf) data = Buffer.from(data.toString("latin1").replace(/\r?\n/g, "\r\n"), "latin1");
  return { name: naming.slice(0, eq), data };
});
fs.writeFileSync(out, makeZip(entries, { seconds: Number(seconds) }));
