// Validates GLB files with the Khronos glTF validator: prints each file's counts and
// messages and exits 1 if any file has an error (warnings are printed, and fail too,
// since the character's files are meant to have none).
// usage: node validate.mjs FILE.c3b...
import fs from 'fs';
import validator from 'gltf-validator';

let failed = false;
for (const file of process.argv.slice(2)) {
  let report;
  try {
    report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), { uri: file });
  } catch (e) {
    console.log(`${file}: cannot be validated (${e})`);
    failed = true;
    continue;
  }
  const issues = report.issues;
  console.log(`${file}: ${issues.numErrors} errors, ${issues.numWarnings} warnings, ${issues.numInfos} infos`);
  for (const m of issues.messages) {
    if (m.severity <= 1) console.log(`  ${m.code} ${m.pointer || ''}: ${m.message}`);
  }
  if (issues.numErrors > 0 || issues.numWarnings > 0) failed = true;
}
process.exit(failed ? 1 : 0);
