// The official Pusher Channels client against the back office's socket, to keep the
// back office honest about the protocol. Run by the pusher_peer test program, which
// starts the back office, pushes the kitchen data once the channel is subscribed and
// expects exit code 0.
//
//   node conformance.mjs <httpUrl> <wsHost> <wsPort> <accessToken> [appKey]
//
// Steps, each bounded by the overall time limit:
//   1. connect over plain ws and get a socket id of the form N.N;
//   2. a ping answered by a pong (a short activity time-out makes the client ping);
//   3. a private channel authorised through "broadcasting/auth" with the bearer token,
//      then subscribed;
//   4. the kitchen-data event on it, its data decoded to {"Ticket_": ...};
//   5. a channel authorised with a wrong token fails with status 401 from the endpoint;
//   6. a forged signature is refused by the socket with "pusher:subscription_error".
// Prints "conformance: ok" and exits 0, or names the failed step and exits 1.

import Pusher from 'pusher-js';

const [httpUrl, wsHost, wsPort, accessToken, appKey = 'conformance-key'] = process.argv.slice(2);
if (!httpUrl || !wsHost || !wsPort || !accessToken) {
  console.error('usage: node conformance.mjs <httpUrl> <wsHost> <wsPort> <accessToken> [appKey]');
  process.exit(2);
}

const CHANNEL = 'private-kitchen-display.5.conformance';
const KITCHEN_EVENT = 'App\\Events\\UpdateKitchenData';
const LIMIT_MS = 20000;

const authEndpoint = new URL('broadcasting/auth', httpUrl).toString();
const clients = [];

function client(token, extra = {}) {
  const pusher = new Pusher(appKey, {
    cluster: 'local',
    wsHost,
    wsPort: Number(wsPort),
    forceTLS: false,
    enabledTransports: ['ws'],
    disableStats: true,
    channelAuthorization: {
      endpoint: authEndpoint,
      transport: 'ajax',
      headers: { Authorization: `Bearer ${token}` },
    },
    ...extra,
  });
  clients.push(pusher);
  return pusher;
}

function finish(code, message) {
  for (const pusher of clients) {
    pusher.disconnect();
  }
  (code === 0 ? console.log : console.error)(message);
  // Leave the sockets a moment to close cleanly before the process goes.
  setTimeout(() => process.exit(code), 100);
}

let step = 'connect';
const fail = (why) => finish(1, `conformance: failed at "${step}": ${why}`);
setTimeout(() => fail(`nothing happened within ${LIMIT_MS} ms`), LIMIT_MS).unref();

function waitFor(emitter, event, check = () => true) {
  return new Promise((resolve) => {
    const handler = (data) => {
      if (check(data)) {
        emitter.unbind(event, handler);
        resolve(data);
      }
    };
    emitter.bind(event, handler);
  });
}

function expectSubscriptionError(channel) {
  return new Promise((resolve, reject) => {
    channel.bind('pusher:subscription_error', resolve);
    channel.bind('pusher:subscription_succeeded', () => reject(new Error('the subscription succeeded')));
  });
}

async function run() {
  // activityTimeout: the client pings after this much silence and wants a pong within pongTimeout.
  const pusher = client(accessToken, { activityTimeout: 300, pongTimeout: 3000 });
  pusher.connection.bind('error', (error) => console.error('connection error:', JSON.stringify(error)));
  const pong = waitFor(pusher.connection, 'message', (message) => message.event === 'pusher:pong');
  await waitFor(pusher.connection, 'connected');
  if (!/^\d+\.\d+$/.test(pusher.connection.socket_id ?? '')) {
    throw new Error(`socket id ${pusher.connection.socket_id} is not of the form N.N`);
  }

  step = 'ping';
  await pong;

  step = 'subscribe';
  const channel = pusher.subscribe(CHANNEL);
  const kitchenData = waitFor(channel, KITCHEN_EVENT);
  await new Promise((resolve, reject) => {
    channel.bind('pusher:subscription_succeeded', resolve);
    channel.bind('pusher:subscription_error', (error) => reject(new Error(JSON.stringify(error))));
  });
  // The harness sees the subscription and pushes the kitchen data now.
  console.log(`subscribed ${CHANNEL}`);

  step = 'kitchen data';
  const data = await kitchenData;
  // The harness pushes {"ordinal": [41], "41": {"id": 41, ...}} as the tickets.
  if (data?.Ticket_?.['41']?.id !== 41 || data.Ticket_.ordinal?.[0] !== 41) {
    throw new Error(`unexpected data ${JSON.stringify(data)}`);
  }

  step = 'wrong token';
  const stranger = client('not-a-token');
  await waitFor(stranger.connection, 'connected');
  const refused = await expectSubscriptionError(stranger.subscribe('private-kitchen-display.5.stranger'));
  if (refused.status !== 401) {
    throw new Error(`expected status 401, got ${JSON.stringify(refused)}`);
  }

  step = 'forged signature';
  const forger = client(accessToken, {
    channelAuthorization: {
      customHandler: (params, callback) => callback(null, { auth: `${appKey}:${'0'.repeat(64)}` }),
    },
  });
  await waitFor(forger.connection, 'connected');
  const rejected = await expectSubscriptionError(forger.subscribe('private-kitchen-display.5.forged'));
  if (rejected.type !== 'AuthError') {
    throw new Error(`expected an AuthError, got ${JSON.stringify(rejected)}`);
  }
}

run().then(
  () => finish(0, 'conformance: ok'),
  (error) => fail(error && error.message ? error.message : String(error)),
);
