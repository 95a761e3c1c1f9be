'use strict';
// The console page: a card per sign, kept up to date from the agent's event stream. Orders
// go to the same API scripts use; credentials, when the agent asks for them, are the
// browser's own (sent in the Authorization header), never kept by the page.

const TEXTS = {
  zh: {
    title: 'LED 显示屏', connecting: '正在连接…', live: '实时更新中', lost: '连接中断，正在重连…',
    online: '连接', lastSend: '上次发送', nextSwitch: '下次切换', power: '电源', queue: '排队',
    text: '文字', textLabel: '文字', effect: '特效', send: '发送', notice: '通知', seconds: '秒数',
    controls: '开关与时间', powerOn: '开屏', powerOff: '关屏', clock: '校时',
    project: '项目', projectFile: '项目文件 (.pro)', upload: '上传',
    schedule: '定时计划', addEntry: '添加一项', saveSchedule: '保存计划', resetSchedule: '恢复配置的计划',
    fields: '实时字段', fieldName: '字段名', fieldValue: '值', set: '设置',
    entryName: '名称', from: '从', to: '到', priority: '优先级', removeEntry: '删除此项',
    startDate: '起始日期', endDate: '结束日期',
    entry: '第 {n} 项', days: '星期', yes: '在线', no: '离线', unknown: '未知', none: '无',
    queued: '{sign}：已排队', refused: '{sign}：被拒绝：{reason}', nothingShown: '尚未发送',
    showing: '正在显示：{text}', liveView: '{sign} 的实时画面',
    dayNames: ['一', '二', '三', '四', '五', '六', '日'],
  },
  en: {
    title: 'LED signs', connecting: 'Connecting…', live: 'Live', lost: 'Connection lost, reconnecting…',
    online: 'Online', lastSend: 'Last send', nextSwitch: 'Next switch', power: 'Power', queue: 'Queue',
    text: 'Text', textLabel: 'Text', effect: 'Effect', send: 'Send', notice: 'Notice', seconds: 'Seconds',
    controls: 'Power and clock', powerOn: 'Screen on', powerOff: 'Screen off', clock: 'Set clock',
    project: 'Project', projectFile: 'Project file (.pro)', upload: 'Upload',
    schedule: 'Schedule', addEntry: 'Add entry', saveSchedule: 'Save schedule', resetSchedule: 'Back to configured schedule',
    fields: 'Live fields', fieldName: 'Field name', fieldValue: 'Value', set: 'Set',
    entryName: 'Name', from: 'From', to: 'To', priority: 'Priority', removeEntry: 'Remove entry',
    startDate: 'First day', endDate: 'Last day',
    entry: 'Entry {n}', days: 'Days', yes: 'online', no: 'offline', unknown: 'unknown', none: 'none',
    queued: '{sign}: queued', refused: '{sign}: refused: {reason}', nothingShown: 'nothing sent yet',
    showing: 'Showing: {text}', liveView: 'Live view of {sign}',
    dayNames: ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'],
  },
};
const DAY_KEYS = ['mon', 'tue', 'wed', 'thu', 'fri', 'sat', 'sun'];

let lang = 'zh';
let effects = [];
const cards = new Map();  // sign name -> {root, state}
let uid = 0;

function t(key, values = {}) {
  const text = TEXTS[lang][key] ?? key;
  return typeof text === 'string' ? text.replace(/\{(\w+)\}/g, (_, k) => values[k] ?? '') : text;
}

// Gives a cloned template's labels unique ids, and its texts in the page's language.
function localise(root) {
  const prefix = `c${++uid}-`;
  for (const el of root.querySelectorAll('[data-id]')) el.id = prefix + el.dataset.id;
  for (const el of root.querySelectorAll('label[data-for]')) el.htmlFor = prefix + el.dataset.for;
  for (const el of root.querySelectorAll('[data-t]')) el.textContent = t(el.dataset.t);
}

function say(text, error = false) {
  const message = document.getElementById('message');
  message.textContent = text;
  message.classList.toggle('error', error);
}

async function order(sign, path, options) {
  const response = await fetch(`/api/signs/${encodeURIComponent(sign)}/${path}`, {
    credentials: 'same-origin', ...options,
  });
  let reply = {};
  try { reply = await response.json(); } catch { /* no body */ }
  if (response.ok) {
    say(t('queued', { sign }));
    if (reply.state) update(sign, reply.state);
    return reply;
  }
  say(t('refused', { sign, reason: reply.error ?? response.status }), true);
  return null;
}

function json(sign, path, body, method = 'POST') {
  return order(sign, path, {
    method, headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body),
  });
}

function when(text) {
  if (!text) return t('none');
  const date = new Date(text);
  return isNaN(date) ? text : date.toLocaleString(lang === 'zh' ? 'zh-CN' : 'en-GB');
}

function fillEffects(select) {
  for (const effect of effects) {
    const option = document.createElement('option');
    option.value = effect.code;
    option.textContent = `${effect.code} ${effect.name}`;
    select.append(option);
  }
}

function addEntry(card, entry = {}) {
  const list = card.root.querySelector('.entries');
  const node = document.getElementById('entry-template').content.firstElementChild.cloneNode(true);
  localise(node);
  const days = node.querySelector('.days');
  days.setAttribute('aria-label', t('days'));
  const wanted = entry.days ?? DAY_KEYS;
  DAY_KEYS.forEach((key, i) => {
    const label = document.createElement('label');
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.value = key;
    box.checked = wanted.includes(key);
    label.append(box, ' ', t('dayNames')[i]);
    days.append(label);
  });
  node.querySelector('.e-name').value = entry.name ?? '';
  node.querySelector('.e-from').value = entry.from ?? '';
  node.querySelector('.e-to').value = entry.to ?? '';
  node.querySelector('.e-text').value = entry.text ?? '';
  node.querySelector('.e-start').value = entry.start_date ?? '';
  node.querySelector('.e-end').value = entry.end_date ?? '';
  node.querySelector('.e-priority').value = entry.priority ?? 0;
  // Kept as it came, so that saving the schedule again loses nothing the form has no field for.
  if (entry.project) node.dataset.project = entry.project;
  node.querySelector('.remove-entry').addEventListener('click', () => {
    node.remove();
    numberEntries(card);
    card.root.querySelector('.add-entry').focus();
  });
  list.append(node);
  numberEntries(card);
  return node;
}

function numberEntries(card) {
  card.root.querySelectorAll('.entry legend').forEach((legend, i) => {
    legend.textContent = t('entry', { n: i + 1 });
  });
}

function scheduleOf(card) {
  const entries = [];
  for (const node of card.root.querySelectorAll('.entry')) {
    const entry = {
      days: [...node.querySelectorAll('.days input:checked')].map(box => box.value),
      priority: Number(node.querySelector('.e-priority').value) || 0,
    };
    const name = node.querySelector('.e-name').value.trim();
    const from = node.querySelector('.e-from').value;
    const to = node.querySelector('.e-to').value;
    const text = node.querySelector('.e-text').value;
    if (name) entry.name = name;
    if (from || to) { entry.from = from; entry.to = to; }
    if (text) entry.text = text;
    if (node.dataset.project) entry.project = node.dataset.project;
    const first = node.querySelector('.e-start').value;
    const last = node.querySelector('.e-end').value;
    if (first) entry.start_date = first;
    if (last) entry.end_date = last;
    entries.push(entry);
  }
  return { entries };
}

async function loadSchedule(card) {
  const response = await fetch(`/api/signs/${encodeURIComponent(card.name)}/schedule`,
                               { credentials: 'same-origin' });
  if (!response.ok) return;
  const schedule = await response.json();
  card.root.querySelector('.entries').replaceChildren();
  for (const entry of schedule.entries ?? []) addEntry(card, entry);
}

function makeCard(name) {
  const root = document.getElementById('sign-template').content.firstElementChild.cloneNode(true);
  localise(root);
  const card = { name, root, state: null, picture: '' };
  root.querySelector('.name').textContent = name;
  root.id = `sign-${name}`;
  root.querySelectorAll('.effects').forEach(fillEffects);
  const screen = root.querySelector('.screen');
  screen.alt = t('liveView', { sign: name });

  root.querySelector('.text-form').addEventListener('submit', event => {
    event.preventDefault();
    const form = event.target;
    json(name, 'text', { text: form.text.value, effect: Number(form.effect.value) });
  });
  root.querySelector('.notice-form').addEventListener('submit', event => {
    event.preventDefault();
    const form = event.target;
    json(name, 'notice', {
      text: form.text.value, effect: Number(form.effect.value), seconds: Number(form.seconds.value),
    });
  });
  root.querySelector('.power-on').addEventListener('click', () => json(name, 'power', { power: 'ON' }));
  root.querySelector('.power-off').addEventListener('click', () => json(name, 'power', { power: 'OFF' }));
  root.querySelector('.clock').addEventListener('click', () => json(name, 'clock', {}));
  root.querySelector('.project-form').addEventListener('submit', event => {
    event.preventDefault();
    const file = event.target.project.files[0];
    if (file) order(name, 'project', {
      method: 'PUT', headers: { 'Content-Type': 'application/octet-stream' }, body: file,
    });
  });
  root.querySelector('.field-form').addEventListener('submit', event => {
    event.preventDefault();
    const form = event.target;
    json(name, `fields/${encodeURIComponent(form.name.value)}`, { value: form.value.value }, 'PUT');
  });
  root.querySelector('.add-entry').addEventListener('click', () => {
    addEntry(card).querySelector('.e-name').focus();
  });
  root.querySelector('.save-schedule').addEventListener('click',
    () => json(name, 'schedule', scheduleOf(card), 'PUT'));
  root.querySelector('.reset-schedule').addEventListener('click', async () => {
    if (await order(name, 'schedule', { method: 'DELETE' })) loadSchedule(card);
  });
  root.querySelector('.schedule').addEventListener('toggle', event => {
    if (event.target.open) loadSchedule(card);
  });
  document.getElementById('signs').append(root);
  cards.set(name, card);
  return card;
}

function update(name, state, remote = false) {
  const card = cards.get(name) ?? makeCard(name);
  if (remote && !card.remote) {
    // Another agent's sign: ordered through the broker; its schedule stays there, and its
    // picture is the one its agent publishes (shown once there is one).
    card.remote = true;
    card.root.classList.add('remote');
    card.root.querySelector('.view').hidden = !card.remotePicture;
    card.root.querySelector('.schedule').hidden = true;
  }
  card.state = state;
  const root = card.root;
  if (card.remote && state.agent) root.querySelector('.name').textContent = `${name} · ${state.agent}`;
  root.classList.toggle('offline', state.online === false);
  root.querySelector('.online').textContent = state.online ? t('yes') : t('no');
  const last = state.last_send;
  root.querySelector('.last-send').textContent =
    last ? `${last.order} · ${last.result}${last.reason ? ' · ' + last.reason : ''} · ${when(last.time)}` : t('none');
  root.querySelector('.next-switch').textContent = when(state.schedule?.next_switch);
  root.querySelector('.power-state').textContent = state.power ?? t('unknown');
  root.querySelector('.queue').textContent = state.queue ?? 0;
  const showing = state.showing;
  root.querySelector('.showing').textContent =
    showing ? t('showing', { text: `${showing.text} (${showing.kind})` }) : t('nothingShown');
  // The picture is fetched again only when what the card shows may have changed.
  const key = showing ? `${showing.kind}|${showing.text}|${last?.time ?? ''}` : '';
  if (key && key !== card.picture && !card.remote) {
    card.picture = key;
    root.querySelector('.screen').src =
      `/api/signs/${encodeURIComponent(name)}/screen.png?v=${encodeURIComponent(key)}`;
    play(card, key);
  }
  root.dataset.picture = key;
}

// Another agent's sign: the picture its agent published, fetched again at each new one.
function showRemotePicture(name, serial) {
  const card = cards.get(name);
  if (!card) return;
  card.remotePicture = serial ?? 0;
  const view = card.root.querySelector('.view');
  view.hidden = !serial;
  if (serial)
    card.root.querySelector('.screen').src =
      `/api/signs/${encodeURIComponent(name)}/screen.png?v=${serial}`;
}

// Plays the show as the editor's preview does, from the frames the agent made of it; the
// still picture of the card's page stays while there is nothing to play.
async function play(card, key) {
  const base = `/api/signs/${encodeURIComponent(card.name)}/preview`;
  const version = `?v=${encodeURIComponent(key)}`;
  const response = await fetch(base + '.json' + version, { credentials: 'same-origin' });
  if (card.picture !== key) return;
  if (response.status === 503) {  // being made: the still picture stays meanwhile
    setTimeout(() => play(card, key), 1000);
    return;
  }
  if (!response.ok) return;
  const { width, height, durations } = await response.json();
  const strip = new Image();
  strip.src = base + '.png' + version;
  try { await strip.decode(); } catch { return; }
  if (card.picture !== key) return;
  const canvas = card.root.querySelector('.preview');
  const screen = card.root.querySelector('.screen');
  canvas.width = width;
  canvas.height = height;
  canvas.setAttribute('aria-label', screen.alt);
  const context = canvas.getContext('2d');
  clearTimeout(card.timer);
  let frame = 0;
  const step = () => {
    context.drawImage(strip, 0, frame * height, width, height, 0, 0, width, height);
    const wait = durations[frame];
    frame = (frame + 1) % durations.length;
    if (durations.length > 1) card.timer = setTimeout(step, wait);
  };
  step();
  canvas.hidden = false;
  screen.hidden = true;
}

function listen() {
  const connection = document.getElementById('connection');
  const events = new EventSource('/api/events');
  events.addEventListener('open', () => { connection.textContent = t('live'); });
  events.addEventListener('error', () => { connection.textContent = t('lost'); });
  events.addEventListener('state', event => {
    const { name, state, remote } = JSON.parse(event.data);
    update(name, state, remote);
  });
  events.addEventListener('picture', event => {
    const { name, picture } = JSON.parse(event.data);
    showRemotePicture(name, picture);
  });
  events.addEventListener('gone', event => {
    const { name } = JSON.parse(event.data);
    cards.get(name)?.root.remove();
    cards.delete(name);
  });
}

async function start() {
  const info = await (await fetch('/api/console', { credentials: 'same-origin' })).json();
  const asked = new URLSearchParams(location.search).get('lang');
  lang = asked in TEXTS ? asked : (info.language in TEXTS ? info.language : 'zh');
  document.documentElement.lang = lang === 'zh' ? 'zh-CN' : 'en';
  document.title = t('title');
  effects = info.effects ?? [];
  localise(document.querySelector('header'));
  const signs = await (await fetch('/api/signs', { credentials: 'same-origin' })).json();
  for (const sign of signs.signs) {
    update(sign.name, sign.state, sign.remote);
    if (sign.picture) showRemotePicture(sign.name, sign.picture);
  }
  listen();
}

start();
