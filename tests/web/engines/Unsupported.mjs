// What an engine's automation cannot do, thrown where a test asks for it: the test is then skipped,
// with the error's message as the reason.
export class Unsupported extends Error {}
