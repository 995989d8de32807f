// Every link between the project's documents leads to a file that exists
// and, with a #fragment, to a heading of that file (as GitHub names its
// anchors). Reads ROOT/*.md and ROOT/doc/**/*.md; prints each broken link
// as FILE:LINE and exits 1 when there is one.
import fs from 'node:fs';
import path from 'node:path';

const root = path.resolve(process.argv[2] ?? '.');

function documents() {
    const found = fs.readdirSync(root).filter((name) => name.endsWith('.md')).map((name) => path.join(root, name));
    const walk = (dir) => {
        if (!fs.existsSync(dir)) return;
        for (const entry of fs.readdirSync(dir, {withFileTypes: true})) {
            const full = path.join(dir, entry.name);
            if (entry.isDirectory()) walk(full);
            else if (entry.name.endsWith('.md')) found.push(full);
        }
    };
    walk(path.join(root, 'doc'));
    return found.sort();
}

// The lines outside code blocks, with inline code taken out.
function proseLines(text) {
    const lines = [];
    let fence = null;
    text.split('\n').forEach((line, index) => {
        const opening = line.match(/^ {0,3}(`{3,}|~{3,})/);
        if (fence) {
            if (opening && opening[1][0] === fence[0] && opening[1].length >= fence.length) fence = null;
            return;
        }
        if (opening) {
            fence = opening[1];
            return;
        }
        if (/^( {4}|\t)/.test(line) && !/^\s*([-*+]|\d+\.)\s/.test(line) && lines.at(-1)?.blank !== false)
            return;
        lines.push({number: index + 1, text: line.replace(/(`+)[^`]*?\1/g, ''), blank: line.trim() === ''});
    });
    return lines;
}

// GitHub's anchor of a heading: lower case, punctuation dropped, spaces to
// hyphens; a repeated one gets -1, -2, ...
function anchors(file) {
    const seen = new Map();
    const result = new Set();
    for (const {text} of proseLines(fs.readFileSync(file, 'utf8'))) {
        const heading = text.match(/^ {0,3}#{1,6}\s+(.*?)\s*#*\s*$/);
        if (!heading) continue;
        const plain = heading[1].replace(/\[([^\]]*)\]\([^)]*\)/g, '$1').replace(/[*_]{1,2}([^*_]+)[*_]{1,2}/g, '$1');
        const base = plain.toLowerCase().replace(/[^\p{L}\p{N}\s_-]/gu, '').replace(/\s/g, '-');
        const count = seen.get(base) ?? 0;
        seen.set(base, count + 1);
        result.add(count === 0 ? base : `${base}-${count}`);
    }
    return result;
}

const anchorCache = new Map();
const broken = [];
for (const file of documents()) {
    for (const {number, text} of proseLines(fs.readFileSync(file, 'utf8'))) {
        for (const match of text.matchAll(/!?\[[^\]]*\]\(\s*<?([^)\s>]+)>?(?:\s+"[^"]*")?\s*\)/g)) {
            const target = match[1];
            if (/^[a-z][a-z0-9+.-]*:/i.test(target)) continue;  // http:, https:, mailto:
            const [filePart, fragment] = target.split('#');
            const resolved = filePart ? path.resolve(path.dirname(file), decodeURIComponent(filePart)) : file;
            const where = `${path.relative(root, file)}:${number}`;
            if (!fs.existsSync(resolved)) {
                broken.push(`${where}: link to a missing file: ${target}`);
                continue;
            }
            if (fragment === undefined) continue;
            if (!resolved.endsWith('.md') || fs.statSync(resolved).isDirectory()) {
                broken.push(`${where}: a heading asked of a file that has none: ${target}`);
                continue;
            }
            if (!anchorCache.has(resolved)) anchorCache.set(resolved, anchors(resolved));
            if (!anchorCache.get(resolved).has(decodeURIComponent(fragment)))
                broken.push(`${where}: link to a missing heading: ${target}`);
        }
    }
}
for (const line of broken) console.log(line);
process.exit(broken.length ? 1 : 0);
