// Runs the package's polkit rule the way polkitd does (one addRule callback
// per file) against a table of requests, and prints each case that answers
// other than expected. Usage: node polkit_rule_check.js RULES-FILE
'use strict';
const fs = require('fs');
const vm = require('vm');

const YES = 'yes';
const rules = [];
const polkit = { Result: { YES, NO: 'no', AUTH_ADMIN: 'auth_admin' }, addRule: (rule) => rules.push(rule) };
vm.runInNewContext(fs.readFileSync(process.argv[2], 'utf8'), { polkit });

function answer(id, details, groups) {
    const action = { id, lookup: (key) => details[key] };
    const subject = { user: 'someone', isInGroup: (group) => groups.includes(group) };
    for (const rule of rules) {
        const result = rule(action, subject);
        if (result !== undefined)
            return result;
    }
    return undefined;  // polkitd goes on to the action's default
}

const manage = 'org.freedesktop.systemd1.manage-units';
const unit = 'ZSRService.service';
const member = ['users', 'zofa-sentrel'];
const cases = [
    // [what, action id, details, groups, expected]
    ['member starts', manage, { unit, verb: 'start' }, member, YES],
    ['member stops', manage, { unit, verb: 'stop' }, member, YES],
    ['member restarts', manage, { unit, verb: 'restart' }, member, YES],
    ['member reloads', manage, { unit, verb: 'reload' }, member, undefined],
    ['member reload-or-restarts', manage, { unit, verb: 'reload-or-restart' }, member, undefined],
    ['member another unit', manage, { unit: 'ssh.service', verb: 'stop' }, member, undefined],
    ['member a unit named like it', manage, { unit: 'ZSRService.service.d', verb: 'start' }, member, undefined],
    ['member enables', 'org.freedesktop.systemd1.manage-unit-files', { unit }, member, undefined],
    ['member masks', 'org.freedesktop.systemd1.manage-unit-files', {}, member, undefined],
    ['member reloads systemd', 'org.freedesktop.systemd1.reload-daemon', {}, member, undefined],
    ['member Install through pkexec', 'org.zofa-sentrel.service', {}, member, undefined],
    ['non-member starts', manage, { unit, verb: 'start' }, ['users'], undefined],
    ['nobody in no group starts', manage, { unit, verb: 'start' }, [], undefined],
];

let failures = 0;
if (rules.length !== 1) {
    console.log(`expected one rule, found ${rules.length}`);
    failures++;
}
for (const [what, id, details, groups, expected] of cases) {
    const got = answer(id, details, groups);
    if (got !== expected) {
        console.log(`${what}: ${String(got)}, expected ${String(expected)}`);
        failures++;
    }
}
process.exit(failures === 0 ? 0 : 1);
