import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../styles/index.css';
import './bridge';

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <main>VeboChat</main>
  </StrictMode>,
);
