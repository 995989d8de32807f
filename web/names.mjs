// How the page's build names a file by its content (NAME-HASH.EXT), for the
// server and the service worker to keep such a file forever.
export const hashLength = 16;
export const contentNamed = new RegExp(`-[0-9a-f]{${hashLength}}\\.[a-z]+$`);
export const contentName = (name, hash) => name.replace(/(\.[a-z]+)$/, `-${hash.slice(0, hashLength)}$1`);
