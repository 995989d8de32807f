// The page's files precompressed for the server: FILE.br and FILE.gz beside
// each file, where they are smaller than it. Brotli at its best takes seconds
// for the engine, so each result is kept in cacheDir by its content's hash.
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

export const encodings = [
  { name: "br", suffix: ".br" },
  { name: "gzip", suffix: ".gz" },
];

const compressors = {
  br: (data) => zlib.brotliCompressSync(data, { params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
    [zlib.constants.BROTLI_PARAM_LGWIN]: zlib.constants.BROTLI_MAX_WINDOW_BITS,
    [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length,
  } }),
  gzip: (data) => zlib.gzipSync(data, { level: zlib.constants.Z_BEST_COMPRESSION }),
};

function compressed(data, encoding, cacheDir) {
  if (!cacheDir) return compressors[encoding.name](data);
  const hash = crypto.createHash("sha256").update(data).digest("hex");
  const cached = path.join(cacheDir, hash + encoding.suffix);
  if (fs.existsSync(cached)) return fs.readFileSync(cached);
  const packed = compressors[encoding.name](data);
  fs.mkdirSync(cacheDir, { recursive: true });
  // Written under another name first: a build stopped midway leaves no torn entry.
  const part = `${cached}.${process.pid}.part`;
  fs.writeFileSync(part, packed);
  fs.renameSync(part, cached);
  return packed;
}

// names: the files of dir to precompress.
export function precompress(dir, names, cacheDir = null) {
  for (const name of names) {
    const data = fs.readFileSync(path.join(dir, name));
    for (const encoding of encodings) {
      const packed = compressed(data, encoding, cacheDir);
      if (packed.length < data.length) fs.writeFileSync(path.join(dir, name + encoding.suffix), packed);
    }
  }
}
