function batch_workers(moduledir)
% Throughput of a batch of images through each filter, serially, with one worker per core
% (octave-parallel's parcellfun) and, when tools/loopback-cluster.sh runs this beside a
% cluster server on this machine (it names the server's copy of the modules in
% MIXFILT_CLUSTER_MODULES), on that server through netcellfun, in images a second and as a
% speed-up over serial. A worker sends each result back through a pipe; workers that keep
% the image and send back one number (its sum) show what the filtering alone gains. The
% cluster sends the images to the server and the results back over a socket, in rounds of
% one task per server core (netcellfun's default, ChunkSize 1) or of eight; a task that does
% no work (the image sent back as it came) gives what a task costs there, and in parcellfun.
% The modules are named, not held as handles (Octave 7 crashes at exit once a closure over
% a handle to a compiled function has gone to the workers).
pkg load parallel
addpath(moduledir);
count = 64;
side = 512;
rand('state', 1);
images = cell(1, count);
for k = 1:count
  images{k} = rand(side);
end
workers = nproc();
conns = [];
if (! isempty(getenv('MIXFILT_CLUSTER_MODULES')))
  conns = pconnect({'127.0.0.1'}, struct('use_tls', false));
  reval(sprintf('addpath(''%s'');', getenv('MIXFILT_CLUSTER_MODULES')), conns);
end
filters = {'latfilt', [2 1; -1 2]; 'latfiltS', [2 0; 0 2]; 'dilfilt', [2 0; 0 2]};
printf('batch of %d images of %d x %d, images a second (best of 3 runs) and speed-up over serial\n', ...
       count, side, side);
printf('%-8s %-7s %9s %20s %20s', 'filter', 'taps', 'serial', ...
       sprintf('%d workers, images', workers), sprintf('%d workers, sums', workers));
if (! isempty(conns))
  printf(' %20s %20s', 'cluster, chunk 1', 'cluster, chunk 8');
end
printf('\n');
for taps = [5 31]
  H = rand(taps);
  for f = 1:rows(filters)
    [name, L] = filters{f, :};
    image = @(x) feval(name, x, H, L);
    total = @(x) sum(feval(name, x, H, L)(:));
    [serial, parimages, parsums, net1, net8] = deal(inf);
    for r = 1:3
      t = tic; s = cellfun(image, images, 'UniformOutput', false); serial = min(serial, toc(t));
      t = tic; p = parcellfun(workers, image, images, 'UniformOutput', false); parimages = min(parimages, toc(t));
      t = tic; q = parcellfun(workers, total, images); parsums = min(parsums, toc(t));
      if (! isempty(conns))
        t = tic; n1 = netcellfun(conns, image, images, 'UniformOutput', false); net1 = min(net1, toc(t));
        t = tic; n8 = netcellfun(conns, image, images, 'UniformOutput', false, 'ChunkSize', 8); net8 = min(net8, toc(t));
      end
    end
    if (! isequal(s, p) || ! isequal(cellfun(@(y) sum(y(:)), s), q))
      error('batch_workers: %s gives other results in the workers', name);
    end
    printf('%-8s %2d x %-2d %9.1f %13.1f (%4.2f) %13.1f (%4.2f)', name, taps, taps, count / serial, ...
           count / parimages, serial / parimages, count / parsums, serial / parsums);
    if (! isempty(conns))
      if (! isequal(s, n1) || ! isequal(s, n8))
        error('batch_workers: %s gives other results on the cluster', name);
      end
      printf(' %13.1f (%4.2f) %13.1f (%4.2f)', count / net1, serial / net1, count / net8, serial / net8);
    end
    printf('\n');
  end
end
if (! isempty(conns))
  echo = @(x) x;
  [par, echo1, echo8] = deal(inf);
  for r = 1:3
    t = tic; parcellfun(workers, echo, images, 'UniformOutput', false); par = min(par, toc(t));
    t = tic; netcellfun(conns, echo, images, 'UniformOutput', false); echo1 = min(echo1, toc(t));
    t = tic; netcellfun(conns, echo, images, 'UniformOutput', false, 'ChunkSize', 8); echo8 = min(echo8, toc(t));
  end
  printf(['a task without work (the image sent and sent back), ms: %d workers %.1f,' ...
          ' cluster, chunk 1 %.1f, cluster, chunk 8 %.1f\n'], workers, 1000 * par / count, ...
         1000 * echo1 / count, 1000 * echo8 / count);
  sclose(conns);
end
end
