// The page's build finds the game's files as the launcher's own lookup
// does: both are held to the one table of cases in dos_names/cases.tsv.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { dosEntry } from "../dos_names.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const table = path.resolve(here, "..", "..", "dos_names", "cases.tsv");

test("the build takes the entry DOS takes, case by case", () => {
  const rows = fs.readFileSync(table, "utf8").split("\n").filter((line) => line && !line.startsWith("#"));
  assert.ok(rows.length >= 10, `${table} has too few cases`);
  for (const row of rows) {
    const [wanted, taken, ...entries] = row.split("\t");
    assert.equal(dosEntry(entries, wanted), taken === "-" ? null : taken, row);
  }
});
