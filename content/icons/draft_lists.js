#!/usr/bin/env node
// Drafts content/lists/*.txt from the OpenMoji metadata and a color survey of the drawings
// (`tintwise_content survey`). A one-off helper: the committed lists are the source and are
// edited by hand afterwards; running this again overwrites them.
//   node draft_lists.js <openmoji.json> <survey.txt> <lists dir>
'use strict';
const fs = require('fs');
const [metaPath, surveyPath, outDir] = process.argv.slice(2);
const meta = JSON.parse(fs.readFileSync(metaPath, 'utf8'));
const colors = new Map();
for (const line of fs.readFileSync(surveyPath, 'utf8').trim().split('\n')) {
  const [code, ...rest] = line.split(' ');
  if (rest[0] !== 'error') colors.set(code, rest.length);
}

const frameOf = (e) => e.annotation.toLowerCase().replace(/[’']/g, '').replace(/[^a-z0-9]+/g, '_').replace(/^_|_$/g, '');
const usable = meta.filter((e) => !e.skintone && colors.has(e.hexcode) && /^[a-z0-9_]+$/.test(frameOf(e)));
// Drawings whose thin colored details (stitches, swirls, letters) fall under the sliver limit and
// merge away, so the finished icon no longer looks like the emoji; found by the content check.
const LOOK_CHANGES = new Set(['1F35C', '1F6B2', '1F36D', '1F004', '1F94E', '1F94D', '1F3B0', '1F693', '1F68F', '1F945']);
const byCode = new Map(usable.filter((e) => !LOOK_CHANGES.has(e.hexcode)).map((e) => [e.hexcode, e]));

function line(e) {
  return `${frameOf(e).padEnd(34)} ${e.hexcode.padEnd(10)} # ${e.emoji} ${colors.get(e.hexcode)} color(s)`;
}

function write(name, header, entries) {
  const text = header.map((h) => `# ${h}`).join('\n') + '\n\n' + entries.map(line).join('\n') + '\n';
  fs.writeFileSync(`${outDir}/${name}`, text);
  console.log(`${name}: ${entries.length}`);
}

function theme(codes) {
  return codes.map((c) => byCode.get(c)).filter((e) => e && colors.get(e.hexcode) <= 6);
}

// The story: well-known emoji (older Unicode versions first), everyday groups only, plain
// sequences (no gendered or family variants), a quota per color count so the game climbs.
const STORY_GROUPS = ['smileys-emotion', 'animals-nature', 'food-drink', 'travel-places', 'activities', 'objects', 'symbols', 'people-body'];
const SKIP = /keycap|button|flag|regional|sign|symbol|arrow|zodiac|^(man|woman|men|women|person|people|family|couple|kiss)\b|\b(man|woman|person)$|hand|finger|thumbs|skin tone|clock|o’clock|thirty|input|circle|square|squared|mark|ideograph|japanese/i;
const QUOTA = { 1: 90, 2: 140, 3: 140, 4: 100, 5: 60, 6: 45 };
const candidates = [...byCode.values()]
  .filter((e) => STORY_GROUPS.includes(e.group) && !e.hexcode.includes('200D') && !SKIP.test(e.annotation))
  .sort((a, b) => a.unicode - b.unicode || a.order - b.order);
const story = [];
for (let n = 1; n <= 6; ++n) {
  // Round-robin over groups, so each stretch of the story mixes faces, animals, food and things.
  const perGroup = STORY_GROUPS.map((g) => candidates.filter((e) => e.group === g && colors.get(e.hexcode) === n));
  const tier = [];
  while (tier.length < QUOTA[n] && perGroup.some((l) => l.length)) for (const l of perGroup) if (l.length && tier.length < QUOTA[n]) tier.push(l.shift());
  story.push(...tier);
}
write('story.txt', [
  'Story icons, played in this order, ten per player level: easy (one color) to hard (six colors).',
  'frame (the sprite name)   OpenMoji code   [decoys=a,b,... to choose the decoys by hand]',
], story);

write('xmas.txt', ['Christmas challenge: frame, OpenMoji code, [decoys=...]'], theme([
  '1F384', '1F385', '1F936', '1F9D1-200D-1F384', '1F381', '2603', '26C4', '2744', '1F514', '1F56F', '1F98C', '1F332',
  '2B50', '1F31F', '1F320', '1F328', '2728', '1F380', '1F6F7', '1F9E3', '1F9E4', '1F9E6', '1F36A', '1F95B', '2615',
  '1F9F8', '1F43B-200D-2744-FE0F', '1F427', '1F3BF', '26F8', '1F3C2', '1F3D4', '1F38A', '1F389', '1F525', '1F330',
]));
write('motor.txt', ['Motor challenge (cars, motorbikes, the road): frame, OpenMoji code, [decoys=...]'], theme([
  '1F697', '1F698', '1F695', '1F696', '1F693', '1F694', '1F691', '1F692', '1F699', '1F6FB', '1F69A', '1F69B', '1F69C',
  '1F3CE', '1F3CD', '1F6F5', '1F6FA', '1F68C', '1F68D', '1F690', '1F68E', '1F68F', '1F6E3', '26FD', '1F6DE',
  '1F6A8', '1F6A5', '1F6A6', '1F6D1', '1F6A7', '1F6E2', '1F3C1', 'E14A', 'E1C2', 'E1C8', 'E2CF', '1F527', '2699',
]));
write('usasports.txt', ['USA sports challenge (the sports and their gear): frame, OpenMoji code, [decoys=...]'], theme([
  '1F3C8', '26BE', '1F94E', '1F3C0', '1F3D2', '26F3', '1F3CC', '1F3BE', '1F94A', '1F3B3', '1F3C6', '1F3C5', '1F947',
  '1F948', '1F949', '1F3D0', '1F94D', '1F3DF', '1F45F', '1F9E2', '1F3D1', '1F3D3', '1F3F8', '1F945', '26BD', '26F8',
  '1F6F9', '1F6FC', '1F94F', '26F9', '1F3BD', '1F3C9', '1F3CA', '1F3C4',
]));
write('candy.txt', ['Candies challenge (sweets and desserts): frame, OpenMoji code, [decoys=...]'], theme([
  '1F36C', '1F36D', '1F36B', '1F36E', '1F36F', '1F36A', '1F369', '1F382', '1F370', '1F9C1', '1F967', '1F368', '1F366',
  '1F367', '1F361', '1F96E', '1F960', '1F95E', '1F9C7', 'E0C7', '1F37F', '1F9CB', '1F950', '1F968', '1F964', '1F360', '2615', '1F330',
]));
