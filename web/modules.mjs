// The project's npm packages, which npm ci puts in the build tree
// (web/npm.cmake): QTV_NODE_MODULES names the folder, else the build tree's.
// What else the page's build takes from the build tree is found here too.
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const source = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");

// The build tree: QTV_BINARY_DIR, else build/ in the source tree.
export const buildDir = path.resolve(process.env.QTV_BINARY_DIR ?? path.join(source, "build"));

export const modulesDir = path.resolve(process.env.QTV_NODE_MODULES ?? path.join(buildDir, "npm", "node_modules"));

// An installed package, as import would load it from a folder beside it.
export async function importPackage(name) {
  const entry = createRequire(path.join(modulesDir, "..", "package.json")).resolve(name);
  return (await import(pathToFileURL(entry).href)).default;
}
