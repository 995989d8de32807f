// The entries of a zip archive (stored or deflated), name -> bytes: how the
// engine hands back the files a run has changed.
export async function readZip(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let end = bytes.length - 22;
  while (end >= 0 && view.getUint32(end, true) !== 0x06054b50) --end;
  if (end < 0) return {};
  const count = view.getUint16(end + 10, true);
  let at = view.getUint32(end + 16, true);
  const entries = {};
  for (let i = 0; i < count; ++i) {
    const method = view.getUint16(at + 10, true);
    const packed = view.getUint32(at + 20, true);
    const nameLength = view.getUint16(at + 28, true);
    const skip = nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
    const local = view.getUint32(at + 42, true);
    const name = new TextDecoder("latin1").decode(bytes.subarray(at + 46, at + 46 + nameLength));
    const dataAt = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
    const data = bytes.subarray(dataAt, dataAt + packed);
    if (!name.endsWith("/")) {
      entries[name] = method === 0 ? new Uint8Array(data)
        : new Uint8Array(await new Response(new Blob([data]).stream()
          .pipeThrough(new DecompressionStream("deflate-raw"))).arrayBuffer());
    }
    at += 46 + skip;
  }
  return entries;
}
